/*
 * Lets the operator set up a bus scan, follow it and act on what it finds. startScan() turns the
 * boxes into ScanOptions, after which the scan's signals drive the window: onProgress() for bar
 * and status, onFound() for one table row each, onFinished() for the closing message. Row n of the
 * table and entry n of m_finds are the same sensor, and selected() relies on this. updateButtons()
 * derives the buttons from the scan's running state and the selection, so it is called after
 * either changes.
 */
#include "app/bus/scanwindow.h"

#include "app/messageseam.h"
#include "app/named.h"
#include "app/windowmenu.h"
#include "features/bus/sensorbus.h"
#include "features/form/controller.h"
#include "features/form/linerate.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shares its index with m_rates: the box at m_rates[i] stands for kRates[i], both when saving and
// when starting a scan.
constexpr int kRates[] = {4800, 9600, 14400, 19200}; // the sensor's rates, Combo2's entries
constexpr int kProgressSteps = 1000;
// kColumns comes last so that it equals the number of columns. The order must match the header
// labels in retranslate().
enum Column { Baud, Address, Ph, Temperature, ReplyTime, kColumns };

// The range is set before the value, so a saved value outside it is clamped to the nearest end.
QSpinBox *spinBox(const QString &name, int lowest, int highest, int value, QWidget *parent)
{
    auto *box = named(new QSpinBox(parent), name);
    box->setRange(lowest, highest);
    box->setValue(value);
    return box;
}

QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

ScanWindow::ScanWindow(SensorBus &bus, WindowMenu &menu, QWidget *parent)
    : QWidget(parent), m_bus(bus), m_menu(menu)
{
    const QSettings settings;
    const ScanOptions defaults;

    auto *rateRow = new QHBoxLayout;
    for (int baud : kRates) {
        auto *box = named(new QCheckBox(QString::number(baud), this),
                          QStringLiteral("chkBaud%1").arg(baud));
        box->setChecked(settings.value(QStringLiteral("scan/baud%1").arg(baud), true).toBool());
        rateRow->addWidget(box);
        m_rates.append(box);
    }
    rateRow->addStretch();

    m_from = spinBox(QStringLiteral("txtFrom"), ScanOptions::kLowestAddress,
                     ScanOptions::kHighestAddress,
                     settings.value(QStringLiteral("scan/from"), defaults.from).toInt(), this);
    m_to =
        spinBox(QStringLiteral("txtTo"), ScanOptions::kLowestAddress, ScanOptions::kHighestAddress,
                settings.value(QStringLiteral("scan/to"), defaults.to).toInt(), this);
    m_allowance = spinBox(
        QStringLiteral("txtAllowance"), 0, ScanOptions::kLongestAllowanceMs,
        settings.value(QStringLiteral("scan/allowanceMs"), int(defaults.allowance.count())).toInt(),
        this);
    m_thorough = named(new QCheckBox(this), QStringLiteral("chkThorough"));
    m_thorough->setChecked(settings.value(QStringLiteral("scan/thorough"), false).toBool());

    // The loop variable is a reference to the pointer, so the new labels land in m_labels itself.
    // Their texts come from retranslate(), by index.
    for (QLabel *&label : m_labels)
        label = new QLabel(this);
    auto *form = new QGridLayout;
    form->addWidget(m_labels[0], 0, 0);
    form->addLayout(rateRow, 0, 1, 1, 5);
    form->addWidget(m_labels[1], 1, 0);
    form->addWidget(m_from, 1, 1);
    form->addWidget(m_labels[2], 1, 2);
    form->addWidget(m_to, 1, 3);
    form->addWidget(m_labels[3], 2, 0);
    form->addWidget(m_allowance, 2, 1);
    form->addWidget(m_thorough, 2, 2, 1, 2);

    m_start = named(new QPushButton(this), QStringLiteral("cmdScan"));
    m_cancel = named(new QPushButton(this), QStringLiteral("cmdCancel"));
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_start);
    actions->addWidget(m_cancel);
    actions->addStretch();

    m_progress = named(new QProgressBar(this), QStringLiteral("prgScan"));
    m_progress->setRange(0, kProgressSteps);
    m_progress->setValue(0);
    m_status = named(new QLabel(this), QStringLiteral("lblScan"));
    m_status->setWordWrap(true);

    m_table = named(new QTableWidget(0, kColumns, this), QStringLiteral("lstScan"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_use = named(new QPushButton(this), QStringLiteral("cmdUse"));
    m_watch = named(new QPushButton(this), QStringLiteral("cmdWatch"));
    auto *results = new QHBoxLayout;
    results->addWidget(m_use);
    results->addWidget(m_watch);
    results->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(actions);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_table);
    layout->addLayout(results);
    resize(560, 460);
    // Reaches updateButtons() and showLineKind(), which use the table, the buttons and the rate
    // boxes, so it has to follow the creation of all of these.
    retranslate();

    BusScan &scan = m_bus.scan();
    connect(m_start, &QPushButton::clicked, this, &ScanWindow::startScan);
    connect(m_cancel, &QPushButton::clicked, &scan, &BusScan::cancel);
    connect(m_use, &QPushButton::clicked, this, &ScanWindow::useSelected);
    connect(m_watch, &QPushButton::clicked, this, &ScanWindow::watchSelected);
    // m_chosen records that the operator, and not onFound(), changed the selection. It stays set
    // until the next scan, and toWatch() uses it to tell a real choice from the row selected
    // automatically.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        m_chosen = m_chosen || !m_selecting;
        updateButtons();
    });
    connect(&scan, &BusScan::progressed, this, &ScanWindow::onProgress);
    connect(&scan, &BusScan::sensorFound, this, &ScanWindow::onFound);
    connect(&scan, &BusScan::finished, this, &ScanWindow::onFinished);
    connect(&bus.controller(), &Controller::portActionDone, this, &ScanWindow::showLineKind);
    updateButtons();
}

// Enter is passed on when the focus is on a button, check boxes included, or in the table, so that
// it does not start a scan from there. While a scan runs the start button is disabled and Enter is
// passed on too.
void ScanWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter in the scan's boxes starts it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_start->isEnabled() &&
        !qobject_cast<QAbstractButton *>(focusWidget()) && focusWidget() != m_table) {
        startScan();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScanWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ScanWindow::retranslate()
{
    setWindowTitle(tr("总线扫描"));
    const QString labels[] = {tr("波特率"), tr("起始地址"), tr("结束地址"), tr("应答余量 (ms)")};
    for (int i = 0; i < 4; ++i)
        m_labels[i]->setText(labels[i]);
    m_from->setAccessibleName(labels[1]);
    m_to->setAccessibleName(labels[2]);
    m_allowance->setAccessibleName(labels[3]);
    m_allowance->setToolTip(
        tr("传感器收到请求后开始应答所需的时间，加在每次探测按线路速率算出的时间上"));
    m_thorough->setText(tr("逐个地址全扫"));
    m_thorough->setToolTip(tr("每个波特率都逐个询问全部地址，用于不应答地址读取的传感器"));
    m_start->setText(tr("开始扫描"));
    m_cancel->setText(tr("取消"));
    m_progress->setAccessibleName(tr("扫描进度"));
    m_table->setAccessibleName(tr("扫描结果"));
    m_table->setHorizontalHeaderLabels(
        {tr("波特率"), tr("地址"), tr("pH"), tr("温度 (℃)"), tr("回复时间 (ms)")});
    m_use->setText(tr("使用"));
    m_use->setToolTip(tr("主窗口改用此传感器的波特率（如“保存设置”）和地址"));
    m_watch->setToolTip(tr("把找到的全部传感器（或选中的几个）加入多传感器监视"));
    // The watch button's text depends on the selection and the number of finds, so it is set there
    // and not among the fixed texts above.
    updateButtons();
    if (m_statusText)
        m_status->setText(m_statusText());
}

void ScanWindow::showStatus(std::function<QString()> text)
{
    m_statusText = std::move(text);
    m_status->setText(m_statusText());
}

void ScanWindow::saveOptions() const
{
    QSettings settings;
    for (int i = 0; i < m_rates.size(); ++i)
        settings.setValue(QStringLiteral("scan/baud%1").arg(kRates[i]), m_rates[i]->isChecked());
    settings.setValue(QStringLiteral("scan/from"), m_from->value());
    settings.setValue(QStringLiteral("scan/to"), m_to->value());
    settings.setValue(QStringLiteral("scan/allowanceMs"), m_allowance->value());
    settings.setValue(QStringLiteral("scan/thorough"), m_thorough->isChecked());
}

// Runs whenever the buttons are updated, when the window is shown and after a port action. The
// rate boxes are locked during a scan as well, and the tooltip is cleared again once the port is
// not a network one.
void ScanWindow::showLineKind()
{
    // A network port's rate is the device server's: no rate to choose, one pass.
    const bool network = m_bus.controller().MSComm1().mapsToNetwork();
    for (QCheckBox *box : std::as_const(m_rates)) {
        box->setEnabled(!network && !m_bus.scan().running());
        box->setToolTip(network ? tr("网络端口：波特率由串口服务器或网关设定") : QString());
    }
}

void ScanWindow::showEvent(QShowEvent *event)
{
    showLineKind();
    QWidget::showEvent(event);
}

void ScanWindow::startScan()
{
    ScanOptions o;
    // ScanOptions may come with rates of its own; they are dropped so that just the ticked ones
    // are scanned.
    o.rates.clear();
    for (int i = 0; i < m_rates.size(); ++i)
        if (m_rates[i]->isChecked())
            o.rates.append(kRates[i]);
    o.from = m_from->value();
    o.to = m_to->value();
    o.allowance = std::chrono::milliseconds(m_allowance->value());
    o.thorough = m_thorough->isChecked();
    if (o.rates.isEmpty() && !m_bus.controller().MSComm1().mapsToNetwork())
        return showMessage(this, Message{tr("请至少选择一个波特率。"), {}, true});
    if (o.rates.isEmpty())
        o.rates = {kRates[0]}; // any: the scan takes the device server's
    if (o.from > o.to)
        return showMessage(this, Message{tr("起始地址不能大于结束地址。"), {}, true});
    // Rates and range have been checked by now, so a scan turned down for either leaves the saved
    // options and the earlier finds as they were.
    saveOptions();
    // The order matters: removing rows can report a selection change, whose handler reads m_finds
    // and may set m_chosen. So the finds are emptied before the rows go, and m_chosen is cleared
    // after.
    m_finds.clear();
    m_table->setRowCount(0);
    m_chosen = false;
    // Port and kind are kept for the whole scan, since the results belong to the port that was
    // scanned even if the main window later moves to another. They are set before start() because
    // the handlers of the scan's signals read them.
    m_scanPort = m_bus.controller().MSComm1().commPort();
    m_scanNetwork = m_bus.controller().MSComm1().mapsToNetwork();
    m_progress->setValue(0);
    if (!m_bus.scan().start(o))
        return showMessage(
            this, Message{tr("串口未打开：请先在主窗口选择串口并保存设置，再扫描。"), {}, true});
    showStatus([port = m_scanPort] { return tr("正在扫描 COM%1…").arg(port); });
    updateButtons();
}

void ScanWindow::onProgress(const ScanProgress &p)
{
    // The fraction is scaled to the bar's steps: 0.25 gives 250 of 1000.
    m_progress->setValue(int(p.fraction * kProgressSteps));
    // Found: the sensors listed, each confirmed by a second reply; heard once, the others.
    const int listed = int(m_finds.size());
    // The number listed is copied, so a later language change repeats this message with the
    // figures it had. With 5 heard and 3 listed the text ends by saying that 2 await confirmation.
    // The time left is divided by 1000 and shown to one decimal, so 12340 reads as 12.3.
    showStatus([p, listed, port = m_scanPort, network = m_scanNetwork] {
        const QString where = p.address ? tr("地址 %1").arg(*p.address) : tr("地址读取 (FA)");
        const QString text = tr("%1，%2，剩余约 %3 秒，已找到 %4 个")
                                 .arg(LineRate::line(port, network ? 0 : p.baud))
                                 .arg(where)
                                 .arg(double(p.left.count()) / 1000.0, 0, 'f', 1)
                                 .arg(listed);
        return p.found > listed ? text + tr("（另有 %1 个待确认）").arg(p.found - listed) : text;
    });
}

// Adds the row at the end and the find to m_finds, which keeps the two in step. Sorting the table
// would break this pairing.
void ScanWindow::onFound(const ScanFind &find)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // Behind a network port the device server sets the rate: the box's value is not the line's.
    m_table->setItem(
        row, Baud, cell(m_scanNetwork ? tr("由串口服务器或网关设定") : QString::number(find.baud)));
    m_table->setItem(row, Address, cell(QString::number(find.address)));
    m_table->setItem(row, Ph, cell(textOf(find.ph)));
    m_table->setItem(row, Temperature, cell(textOf(find.temperature)));
    m_table->setItem(row, ReplyTime,
                     cell(find.replyMs ? QString::number(*find.replyMs, 'f', 1) : QString()));
    // Must come before selectRow(): the selection handler calls selected(), which walks m_finds
    // and would not see a row whose find is not there yet.
    m_finds.append(find);
    if (row == 0) {
        // The first find is chosen for 使用; the operator has chosen nothing yet.
        m_selecting = true;
        m_table->selectRow(0);
        m_selecting = false;
    }
    updateButtons();
}

void ScanWindow::onFinished(BusScan::End end)
{
    const int found = int(m_finds.size());
    // Replies that came after their wait: a longer allowance would have heard them.
    const BusScan &scan = m_bus.scan();
    // Copied out of the scan because the status functions run again on a language change, when a
    // new scan may have other counts and another allowance.
    const int late = scan.lateReplies();
    const int once = scan.unconfirmed();
    const auto allowanceMs = scan.options().allowance.count();
    // On a line of its own under the scan's end.
    const auto lateHint = [late, once, allowanceMs] {
        return late > 0 || once > 0
                   ? QLatin1Char('\n') +
                         tr("有应答在等待结束后才到（%1 个迟到，%2 个传感器只应答了一次）：请加大"
                            "应答余量（现为 %3 ms）后重新扫描。")
                             .arg(late)
                             .arg(once)
                             .arg(allowanceMs)
                   : QString();
    };
    switch (end) {
    case BusScan::End::Done:
        m_progress->setValue(kProgressSteps);
        showStatus([found, lateHint] {
            // The count is passed to tr() for %n, which lets a translation pick the plural form; a
            // count of zero has a sentence of its own.
            return (found ? tr("扫描完成：找到 %n 个传感器。", nullptr, found)
                          : tr("扫描完成：没有传感器应答。")) +
                   lateHint();
        });
        break;
    case BusScan::End::Cancelled:
        showStatus(
            [found, lateHint] { return tr("扫描已取消，已找到 %1 个。").arg(found) + lateHint(); });
        break;
    case BusScan::End::PortClosed:
        showStatus([] { return tr("扫描中断：串口已关闭。"); });
        showMessage(
            this,
            Message{tr("扫描中断：串口已关闭或设备已拔出。请检查连接后重新扫描。"), {}, true});
        break;
    case BusScan::End::RateRefused:
        showStatus([] { return tr("扫描中断：串口不接受该波特率。"); });
        showMessage(this, Message{tr("扫描中断：串口不接受所选的波特率。"), {}, true});
        break;
    }
    updateButtons();
}

// Walks the finds and not the selection, so the result is in table order whatever order the rows
// were clicked in.
QList<ScanFind> ScanWindow::selected() const
{
    QList<ScanFind> finds;
    for (int row = 0; row < m_finds.size(); ++row)
        if (m_table->selectionModel()->isRowSelected(row, {}))
            finds.append(m_finds[row]);
    return finds;
}

// With three finds and just the automatic selection, toWatch() gives all three and the button
// offers to watch all 3. Once the operator selects two rows it offers those 2. Without finds it
// shows the bare word and is disabled. Using a sensor in the main window needs exactly one
// selected row.
void ScanWindow::updateButtons()
{
    const bool running = m_bus.scan().running();
    const qsizetype chosen = selected().size();
    m_start->setEnabled(!running);
    m_cancel->setEnabled(running);
    m_use->setEnabled(!running && chosen == 1);
    const qsizetype watched = toWatch().size();
    m_watch->setText(m_chosen && chosen > 0 ? tr("监视选中的 %1 个").arg(watched)
                     : watched > 0          ? tr("全部监视（%1 个）").arg(watched)
                                            : tr("监视"));
    m_watch->setEnabled(!running && watched > 0);
    showLineKind();
}

QList<ScanFind> ScanWindow::toWatch() const
{
    const QList<ScanFind> chosen = selected();
    // Falls back to all finds when the operator has cleared the selection again, so an empty
    // choice never means watching nothing while there are finds.
    return m_chosen && !chosen.isEmpty() ? chosen : m_finds;
}

void ScanWindow::useSelected()
{
    const QList<ScanFind> finds = selected();
    if (finds.size() != 1)
        return;
    const ScanFind &f = finds.first();
    Controller &c = m_bus.controller();
    c.fields().setText("txtStationID", QString::number(f.address));
    // The window's own 保存设置: the port reopened at the rate, and the choice kept in comm.set.
    if (LineRate::apply(c, c.MSComm1().commPort(), f.baud) == LineRate::Applied::NoSuchRate)
        showMessage(this, Message{tr("主窗口的波特率列表中没有 %1。").arg(f.baud), {}, true});
}

// Each sensor is identified by the port that was scanned, the rate it was found at and its
// address. The port is m_scanPort and not the main window's present one, which may have changed
// since. Watching starts last, after the sensors have been added and the watch window opened.
void ScanWindow::watchSelected()
{
    Watch &watch = m_bus.watch();
    for (const ScanFind &f : toWatch())
        watch.add(SensorId{SensorLine{m_scanPort, f.baud}, quint8(f.address)});
    m_menu.open(QStringLiteral("frmWatch"));
    watch.start();
}
