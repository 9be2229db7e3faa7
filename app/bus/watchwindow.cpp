/*
 * Shows the sensors held by the bus's Watch as a table and lets the operator add, remove, start
 * and stop them. The window keeps no list of its own: a row number is an index into
 * watch.sensors(). Button handlers change the watch, and its signals redraw the window:
 * sensorsChanged runs rebuild(), sensorUpdated runs showRow() for one row, and the run signals run
 * showState(). The health pane below follows the selected row, under a key that healthKey()
 * derives from the sensor's line and address. The period and its as-fast-as-possible switch go
 * both to the watch and to QSettings.
 */
#include "app/bus/watchwindow.h"

#include "app/bus/healthpane.h"
#include "app/messageseam.h"
#include "app/named.h"
#include "features/bus/busscan.h"
#include "features/bus/sensorbus.h"
#include "features/calibration/recordtags.h"
#include "features/form/controller.h"
#include "features/health/healthtext.h"
#include "features/health/porthealth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are the table's column indexes, and the heading list in retranslate() follows the
// same order, so a column added here needs its heading at the same place there. kColumns stands
// last and so equals the number of columns, 11.
enum Column {
    Port,
    Baud,
    Address,
    Tag,
    Ph,
    Temperature,
    LastSound,
    Replies,
    Failures,
    SoundRatio,
    P99,
    kColumns
};
constexpr qint32 kRates[] = {4800, 9600, 14400, 19200}; // the sensor's rates, Combo2's entries

// Makes the cell on first use, so after a call the item is sure to exist; showRow() relies on that
// when it marks stale readings.
void put(QTableWidget *table, int row, int column, const QString &text)
{
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment((column == Tag ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
    if (item->text() != text) // a poll that changes nothing repaints nothing
        item->setText(text);
}

} // namespace

WatchWindow::WatchWindow(SensorBus &bus, QWidget *parent) : QWidget(parent), m_bus(bus)
{
    Watch &watch = m_bus.watch();
    // A lookup that is already set stays; recordTags() is given only to a watch that has none.
    if (!watch.hasTagLookup())
        watch.setTagLookup(recordTags());

    m_table = named(new QTableWidget(0, kColumns, this), QStringLiteral("lstWatch"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    // Each column as wide as its heading and its cells, whatever the language; the tag takes
    // what is left.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Tag, QHeaderView::Stretch);
    m_state = named(new QLabel(this), QStringLiteral("lblWatch"));
    m_state->setWordWrap(true);

    m_addressLabel = new QLabel(this);
    m_periodLabel = new QLabel(this);
    m_baudLabel = new QLabel(this);
    m_address = named(new QSpinBox(this), QStringLiteral("txtAddress"));
    m_address->setRange(ScanOptions::kLowestAddress, ScanOptions::kHighestAddress);
    m_baud = named(new QComboBox(this), QStringLiteral("lstBaud"));
    for (qint32 baud : kRates)
        m_baud->addItem(QString::number(baud), baud);
    // findData() gives -1 when the port's rate is not one of the choices, and qMax turns that into
    // the first entry: at 115200 the box starts on 4800, at 9600 on its own entry.
    const int lineRate = m_baud->findData(m_bus.controller().MSComm1().baudRate());
    m_baud->setCurrentIndex(qMax(0, lineRate));
    m_address->installEventFilter(this);
    m_baud->installEventFilter(this);
    m_add = named(new QPushButton(this), QStringLiteral("cmdAdd"));
    m_remove = named(new QPushButton(this), QStringLiteral("cmdRemove"));
    m_period = named(new QSpinBox(this), QStringLiteral("txtPeriod"));
    m_period->setRange(int(Watch::kShortestPeriod.count()), 60000);
    m_period->setSingleStep(100);
    // The range is set before the value, so a stored number outside it is clamped: 90000 becomes
    // 60000. valueChanged is connected further down, so restoring the value does not write it back
    // to the settings.
    m_period->setValue(
        QSettings().value(QStringLiteral("watch/periodMs"), int(watch.period().count())).toInt());
    m_asFast = named(new QCheckBox(this), QStringLiteral("chkAsFast"));
    m_asFast->setChecked(QSettings().value(QStringLiteral("watch/asFastAsTheLineAllows")).toBool());
    m_start = named(new QPushButton(this), QStringLiteral("cmdStart"));
    m_stop = named(new QPushButton(this), QStringLiteral("cmdStop"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_addressLabel);
    controls->addWidget(m_address);
    controls->addWidget(m_baudLabel);
    controls->addWidget(m_baud);
    controls->addWidget(m_add);
    controls->addWidget(m_remove);
    controls->addStretch();
    controls->addWidget(m_periodLabel);
    controls->addWidget(m_period);
    controls->addWidget(m_asFast);
    controls->addWidget(m_start);
    controls->addWidget(m_stop);
    m_health = new HealthPane(m_bus.controller().health(), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 3);
    layout->addWidget(m_state);
    layout->addLayout(controls);
    layout->addWidget(m_health, 2);
    resize(960, 520);
    // retranslate() ends in rebuild(), which touches the table, the state label, the buttons and
    // the health pane, so it can run only once all of them exist.
    retranslate();

    connect(m_add, &QPushButton::clicked, this, &WatchWindow::addTyped);
    connect(m_remove, &QPushButton::clicked, this, &WatchWindow::removeSelected);
    connect(m_start, &QPushButton::clicked, this, &WatchWindow::start);
    // Goes straight to the watch; the window learns of the stop from the stopped signal, like a
    // stop made anywhere else.
    connect(m_stop, &QPushButton::clicked, &watch, &Watch::stop);
    connect(m_period, &QSpinBox::valueChanged, this, [this](int ms) {
        applyPeriod();
        QSettings().setValue(QStringLiteral("watch/periodMs"), ms);
    });
    connect(m_asFast, &QCheckBox::toggled, this, [this](bool on) {
        applyPeriod();
        QSettings().setValue(QStringLiteral("watch/asFastAsTheLineAllows"), on);
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &WatchWindow::showHealth);
    connect(&watch, &Watch::sensorsChanged, this, &WatchWindow::rebuild);
    connect(&watch, &Watch::sensorUpdated, this, &WatchWindow::showRow);
    // showState() reads the watch afresh instead of taking anything from the signal, so one slot
    // serves all three.
    for (auto signal : {&Watch::started, &Watch::stopped, &Watch::suspendedChanged})
        connect(&watch, signal, this, &WatchWindow::showState);
    connect(&m_bus.controller().polling(), &Polling::heldOffChanged, this, &WatchWindow::showState);
    // The period and the switch were restored before their signals were connected, so this call is
    // what hands them to the watch.
    applyPeriod();
    rebuild();
}

void WatchWindow::applyPeriod()
{
    // The switch wins over the number. The box is only disabled and keeps its value, which applies
    // again when the switch is turned off.
    m_period->setEnabled(!m_asFast->isChecked());
    m_bus.watch().setPeriod(m_asFast->isChecked() ? Watch::kAsFastAsTheLineAllows
                                                  : std::chrono::milliseconds(m_period->value()));
    // The status line names the period, so it has to be made again after the change.
    showState();
}

// Watches the address and rate boxes. The filter runs before the box handles the key, so the zero
// timer queues addTyped() until control is back in the event loop, and the base's result lets the
// key go on to the box.
bool WatchWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the address or its rate adds the sensor, once the box has taken what was typed.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            QTimer::singleShot(0, this, &WatchWindow::addTyped);
    }
    return QWidget::eventFilter(watched, event);
}

void WatchWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WatchWindow::retranslate()
{
    setWindowTitle(tr("多传感器监视"));
    m_table->setAccessibleName(windowTitle());
    m_table->setHorizontalHeaderLabels({tr("串口"), tr("波特率"), tr("地址"), tr("位号"), tr("pH"),
                                        tr("温度 (℃)"), tr("最后正常回复"), tr("回复"), tr("失败"),
                                        tr("正确率"), tr("p99 延迟")});
    // horizontalHeaderItem() is null for a column without a heading, so the labels have to be set
    // before the tooltips.
    m_table->horizontalHeaderItem(SoundRatio)
        ->setToolTip(tr("自开始（或重置）以来正确回复占请求的比例"));
    m_table->horizontalHeaderItem(P99)->setToolTip(
        tr("99 % 的回复在此时间内开始：从请求的最后一个字节到回复的第一个字节"));
    m_addressLabel->setText(tr("地址"));
    m_address->setAccessibleName(m_addressLabel->text());
    m_baudLabel->setText(tr("波特率"));
    m_baud->setAccessibleName(m_baudLabel->text());
    m_periodLabel->setText(tr("周期 (ms)"));
    m_period->setAccessibleName(m_periodLabel->text());
    m_asFast->setText(tr("线路允许的最快速度"));
    m_asFast->setToolTip(tr("每次读取一结束就读取下一个传感器，不等周期"));
    m_add->setText(tr("添加"));
    m_add->setToolTip(tr("在主窗口的串口上按所选的波特率监视此地址"));
    m_remove->setText(tr("移除"));
    m_start->setText(tr("开始"));
    m_stop->setText(tr("停止"));
    // The rows and the state in words of the new language.
    rebuild();
}

// Reuses the cells: with the first of three sensors removed, the last row is cut off and the other
// texts move up. A selection stays with its row number, not its sensor, so the health pane is
// chosen anew at the end even when the selection itself has not changed.
void WatchWindow::rebuild()
{
    const int rows = int(m_bus.watch().sensors().size());
    m_table->setRowCount(rows);
    for (int row = 0; row < rows; ++row)
        showRow(row);
    showState();
    showHealth();
}

void WatchWindow::showRow(int row)
{
    const QList<WatchedSensor> &sensors = m_bus.watch().sensors();
    // The list and the table can differ in length until rebuild() has run, so the row is checked
    // against both.
    if (row < 0 || row >= sensors.size() || row >= m_table->rowCount())
        return;
    const WatchedSensor &s = sensors[row];
    put(m_table, row, Port, QStringLiteral("COM%1").arg(s.sensor.line.commPort));
    put(m_table, row, Baud, QString::number(s.sensor.line.baud));
    put(m_table, row, Address, QString::number(s.sensor.address));
    put(m_table, row, Tag, s.tag);
    put(m_table, row, Ph, textOf(s.ph));
    put(m_table, row, Temperature, textOf(s.temperature));
    // The note about the port takes the place of the time, even for a sensor that has replied
    // before.
    if (!m_bus.watch().onPort(s))
        put(m_table, row, LastSound, tr("不在当前串口"));
    else
        put(m_table, row, LastSound,
            s.lastSound.isValid() ? s.lastSound.toString(QStringLiteral("HH:mm:ss.zzz"))
                                  : QString());
    // A read that got no sound reply leaves the last values shown, marked as stale.
    const QString tip =
        s.stale ? tr("读数已过时：最近一次读取没有得到正常回复。最后一次正常回复：%1")
                      .arg(s.lastSound.isValid() ? s.lastSound.toString(QStringLiteral("HH:mm:ss"))
                                                 : tr("无"))
                : QString();
    // The tooltip also records what is drawn. It is empty exactly when the reading is not stale,
    // so an equal tip means that icon and colour are already right. A new cell has an empty tip
    // and the default look, which suits a reading that is not stale.
    for (int column : {Ph, Temperature}) {
        QTableWidgetItem *item = m_table->item(row, column);
        if (item->toolTip() == tip)
            continue;
        item->setToolTip(tip);
        item->setIcon(s.stale ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
        item->setForeground(s.stale ? palette().brush(QPalette::Disabled, QPalette::Text)
                                    : palette().brush(QPalette::Active, QPalette::Text));
    }
    put(m_table, row, Replies, QString::number(s.replies));
    put(m_table, row, Failures, QString::number(s.failures));
    // A null result means the board has no counters under this key; ratio and latency then stay
    // blank instead of showing a zero that was never measured.
    const SensorHealth *health = m_bus.controller().health().board().find(healthKey(s));
    put(m_table, row, SoundRatio,
        health ? HealthText::ratio(health->total().soundRatio()) : QString());
    put(m_table, row, P99,
        health ? HealthText::latency(health->total().latency.percentile(0.99)) : QString());
    // The pane is refreshed only for a selected row, so updates of the other sensors do not redraw
    // it.
    if (m_table->selectionModel()->isRowSelected(row, {}))
        m_health->refresh();
}

// Builds the key under which the health board counts this sensor, so it has to match the port's
// own naming or find() comes back empty. The sensor's rate is used, not the port's, as sensors on
// one port may be watched at different rates. Where sensorAt() reports rate 0, the key carries 0
// too: address 5 watched at 9600 is then looked up with rate 0.
SensorKey WatchWindow::healthKey(const WatchedSensor &sensor) const
{
    const CommPort &port = m_bus.controller().MSComm1();
    // On the window's port as it is named there; a network device's rate is its own.
    const SensorKey now = PortHealth::sensorAt(port, sensor.sensor.address);
    if (!m_bus.watch().onPort(sensor))
        return SensorKey{QStringLiteral("COM%1").arg(sensor.sensor.line.commPort),
                         sensor.sensor.line.baud, sensor.sensor.address};
    return SensorKey{now.port, now.baud ? sensor.sensor.line.baud : 0, sensor.sensor.address};
}

// With several rows selected, the topmost one is shown; with none, the pane is given nullopt.
void WatchWindow::showHealth()
{
    const QList<WatchedSensor> &sensors = m_bus.watch().sensors();
    for (int row = 0; row < sensors.size(); ++row)
        if (m_table->selectionModel()->isRowSelected(row, {}))
            return m_health->show(healthKey(sensors[row]));
    m_health->show(std::nullopt);
}

// The order of the cases matters: a suspended watch still counts as running, so suspension is
// tested before the period. For the same reason a suspended watch can be stopped but not started.
void WatchWindow::showState()
{
    const Watch &watch = m_bus.watch();
    QStringList words;
    if (!watch.running())
        words << tr("监视已停止。");
    else if (watch.suspended())
        words << tr("总线扫描进行中，监视暂停，扫描结束后继续。");
    else if (watch.period() == Watch::kAsFastAsTheLineAllows)
        words << tr("监视中：以线路允许的最快速度依次读取 COM%1 上的每个传感器。")
                     .arg(m_bus.controller().MSComm1().commPort());
    else
        words << tr("监视中：每 %1 ms 依次读取 COM%2 上的每个传感器。")
                     .arg(watch.period().count())
                     .arg(m_bus.controller().MSComm1().commPort());
    // Tested apart from the cases above, so this sentence can follow any of them.
    if (m_bus.controller().polling().heldOff())
        words << tr("主窗口的轮询已暂停（同一串口不能同时轮询），监视停止后恢复。");
    m_state->setText(words.join(QLatin1Char(' ')));
    m_start->setEnabled(!watch.running());
    m_stop->setEnabled(watch.running());
}

// Adds the address on the port the main window has at this moment. The table is not touched here:
// the new row comes through sensorsChanged. If the main window later moves to another port,
// showRow() marks the sensor as not on the current one.
void WatchWindow::addTyped()
{
    const SensorLine line{m_bus.controller().MSComm1().commPort(), m_baud->currentData().toInt()};
    m_bus.watch().add(SensorId{line, quint8(m_address->value())});
}

// Gathers the sensors first and removes them by identity, because each removal can shift the rows
// and redraw the table. With rows 1 and 2 selected, removing row 1 would move the second sensor
// up, and going on by row number would miss it.
void WatchWindow::removeSelected()
{
    const QList<WatchedSensor> sensors = m_bus.watch().sensors();
    QList<SensorId> chosen;
    for (int row = 0; row < sensors.size(); ++row)
        if (m_table->selectionModel()->isRowSelected(row, {}))
            chosen.append(sensors[row].sensor);
    for (const SensorId &sensor : chosen)
        m_bus.watch().remove(sensor);
}

// Both refusals end in a message and leave the watch as it was. After a successful start nothing
// more is done here: the started signal brings the buttons and the status line up to date.
void WatchWindow::start()
{
    if (m_bus.watch().sensors().isEmpty())
        return showMessage(this, Message{tr("请先添加要监视的传感器地址。"), {}, true});
    if (!m_bus.watch().start())
        return showMessage(
            this,
            Message{tr("串口未打开：请先在主窗口选择串口并保存设置，再开始监视。"), {}, true});
}
