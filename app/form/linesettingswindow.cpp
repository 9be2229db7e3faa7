/*
 * Edits the RS-485 direction setting of one serial port at a time. Choosing a port makes showPort
 * load its stored setting into the fields; apply builds a setting from the fields, stores it and,
 * if the controller's port has that number, sets it there too. showState describes the chosen port
 * from the live CommPort and not from the fields, so edits not yet applied do not show in it. It
 * runs again after each portActionDone.
 */
#include "app/form/linesettingswindow.h"

#include "app/named.h"
#include "features/form/controller.h"
#include "features/form/rs485settings.h"
#include "serial/portnames.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The order is fixed: retranslate names the entries of the mode list by their positions 0, 1 and
// 2.
constexpr Rs485Setting::Direction kDirections[] = {Rs485Setting::Direction::Off,
                                                   Rs485Setting::Direction::RtsOnSend,
                                                   Rs485Setting::Direction::RtsAfterSend};

} // namespace

LineSettingsWindow::LineSettingsWindow(Controller &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    m_portLabel = new QLabel(this);
    m_port = named(new QComboBox(this), QStringLiteral("lstPort"));
    for (int n = 1; n <= PortNames::kListedPorts; ++n)
        m_port->addItem(QStringLiteral("COM%1").arg(n), n);
    // The list starts at COM1, so a port stands one below its number: COM3 is at index 2.
    m_port->setCurrentIndex(m_controller.MSComm1().commPort() - 1);
    m_modeLabel = new QLabel(this);
    m_mode = named(new QComboBox(this), QStringLiteral("lstRs485"));
    // The entries start without text, which retranslate fills in; the direction itself is kept as
    // item data.
    for (Rs485Setting::Direction d : kDirections)
        m_mode->addItem(QString(), int(d));
    m_beforeLabel = new QLabel(this);
    m_before = named(new QSpinBox(this), QStringLiteral("txtBeforeSend"));
    m_afterLabel = new QLabel(this);
    m_after = named(new QSpinBox(this), QStringLiteral("txtAfterSend"));
    for (QSpinBox *box : {m_before, m_after})
        box->setRange(0, Rs485Setting::kLongestDelayMs);
    m_apply = named(new QPushButton(this), QStringLiteral("cmdApply"));
    m_state = named(new QLabel(this), QStringLiteral("lblRs485"));
    m_state->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(m_portLabel, m_port);
    form->addRow(m_modeLabel, m_mode);
    form->addRow(m_beforeLabel, m_before);
    form->addRow(m_afterLabel, m_after);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_apply, 0, Qt::AlignRight);
    layout->addWidget(m_state);
    layout->addStretch();
    resize(460, 260);
    // This has to follow the creation of all the widgets, since it sets their texts and ends in
    // showState, which reads m_port and writes m_state.
    retranslate();

    connect(m_port, &QComboBox::currentIndexChanged, this, &LineSettingsWindow::showPort);
    connect(m_apply, &QPushButton::clicked, this, &LineSettingsWindow::apply);
    connect(&m_controller, &Controller::portActionDone, this, &LineSettingsWindow::showState);
    // The port was selected before the signal was connected, so the first load has to be made by
    // hand.
    showPort();
}

void LineSettingsWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LineSettingsWindow::retranslate()
{
    setWindowTitle(tr("线路设置"));
    m_portLabel->setText(tr("串口"));
    m_port->setAccessibleName(m_portLabel->text());
    m_modeLabel->setText(tr("RS-485 方向控制"));
    m_mode->setAccessibleName(m_modeLabel->text());
    // Renaming the entries in place keeps the selection, so a change of language does not lose a
    // choice that is not yet applied.
    m_mode->setItemText(0, tr("关（设备保持原样）"));
    m_mode->setItemText(1, tr("发送时 RTS 有效"));
    m_mode->setItemText(2, tr("发送后 RTS 有效"));
    m_mode->setToolTip(tr("由内核（TIOCSRS485）按 RTS 切换 RS-485 收发器的方向，"
                          "用于不能自动切换方向的转换器和板卡"));
    m_beforeLabel->setText(tr("发送前延时 (ms)"));
    m_before->setAccessibleName(m_beforeLabel->text());
    m_afterLabel->setText(tr("发送后延时 (ms)"));
    m_after->setAccessibleName(m_afterLabel->text());
    m_apply->setText(tr("应用"));
    m_apply->setToolTip(tr("保存在本程序的设置中（不写入 comm.set），并立即用于当前串口"));
    // The state line is translated text too and has to be built again in the new language.
    showState();
}

void LineSettingsWindow::showPort()
{
    const Rs485Setting s = rs485SettingOf(QSettings(), m_port->currentData().toInt());
    // The entry is looked up by its direction, so the enumerators' values need not match the
    // list's positions.
    m_mode->setCurrentIndex(m_mode->findData(int(s.direction)));
    m_before->setValue(s.beforeSendMs);
    m_after->setValue(s.afterSendMs);
    showState();
}

void LineSettingsWindow::apply()
{
    Rs485Setting s;
    s.direction = Rs485Setting::Direction(m_mode->currentData().toInt());
    // Delays are taken over only with direction control on. When it is off, s keeps its default
    // delays whatever the boxes show, and the boxes themselves change only when a port is loaded
    // again.
    if (s.on()) {
        s.beforeSendMs = m_before->value();
        s.afterSendMs = m_after->value();
    }
    const int commPort = m_port->currentData().toInt();
    QSettings settings;
    keepRs485Setting(settings, commPort, s);
    CommPort &port = m_controller.MSComm1();
    // A setting for another port is only stored; the port the controller holds is left alone.
    if (port.commPort() == commPort)
        port.setRs485(s);
    showState();
}

void LineSettingsWindow::showState()
{
    const CommPort &port = m_controller.MSComm1();
    // The order of the checks matters: the refusal and the setting read further down belong to the
    // controller's port, so a different choice and a closed port have to be ruled out first.
    if (port.commPort() != m_port->currentData().toInt()) {
        m_state->setText(tr("此串口下次打开时使用这些设置。"));
        return;
    }
    if (!port.portOpen()) {
        m_state->setText(tr("串口未打开：打开时使用这些设置。"));
        return;
    }
    // A refusal goes before the on or off text, so that the reason is shown instead of a bare
    // state.
    if (const Rs485Refusal r = port.rs485Refusal(); r.refused()) {
        m_state->setText(r.describe(port.description()));
        return;
    }
    m_state->setText(port.rs485().on() ? tr("当前串口已使用 RS-485 方向控制。")
                                       : tr("当前串口未使用 RS-485 方向控制。"));
}
