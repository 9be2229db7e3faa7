/*
 * Listens on a serial line through m_monitor and shows what is heard in two tables. Each heard
 * frame goes to m_pending, and a single-shot timer has flush() move the batch into m_frames, which
 * the upper table shows through a colouring proxy; the lower table is filled from the monitor's
 * own summary. startOrStop() switches on m_monitor.isListening(), and the start button's checked
 * state is set to follow it. Status texts are kept as functions, so that a language change can
 * build them again.
 */
#include "app/bus/monitorwindow.h"

#include "app/messageseam.h"
#include "app/named.h"
#include "app/stream/frametable.h"
#include "features/bus/heardlist.h"
#include "features/form/controller.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRates[] = {4800, 9600, 14400, 19200}; // the sensor's rates, Combo2's entries
constexpr int kPorts = 16;                           // COM1 to COM16, as Combo1 lists them

// Rows in colour as the traffic history colours its own: requests plain, sound replies
// green, exceptions orange, the rest (unsound, noise, unknown) red.
class RoleColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Answers just the background role and leaves the rest to the base class. The cast holds only
    // while the source model is a HeardList, which the constructor sets. Requests are tested
    // first, so a request stays plain whatever its verdict, and a sound frame of unknown role gets
    // no colour either.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::BackgroundRole)
            return QIdentityProxyModel::data(index, role);
        const auto *list = static_cast<const HeardList *>(sourceModel());
        const BusFrame &f = list->at(mapToSource(index).row()).frame;
        if (f.role == FrameRole::Request)
            return {};
        if (f.verdict.kind == VerdictKind::Sound)
            return f.role == FrameRole::Unknown ? QVariant() : QColor(214, 245, 214);
        if (f.verdict.kind == VerdictKind::Exception)
            return QColor(255, 228, 196);
        return QColor(255, 205, 205);
    }
};

// The device of two paths the same however it is named (a by-id link to it).
bool sameDevice(const QString &a, const QString &b)
{
    // canonicalFilePath() resolves links but returns an empty string for a path that does not
    // exist. Without the isEmpty() test two different missing devices would compare equal.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return a == b || (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath());
}

} // namespace

MonitorWindow::MonitorWindow(Controller &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_frames(new HeardList(HeardList::kDefaultCapacity, this))
{
    const QSettings settings;
    m_port = named(new QComboBox(this), QStringLiteral("cboMonitorPort"));
    for (int n = 1; n <= kPorts; ++n)
        m_port->addItem(QStringLiteral("COM%1").arg(n), n);
    // The saved port counts from 1 and the index from 0: a saved 3 selects index 2. qBound keeps a
    // value outside the list in range, so a saved 40 selects index 15, which is COM16.
    m_port->setCurrentIndex(
        qBound(0, settings.value(QStringLiteral("monitor/port"), 1).toInt() - 1, kPorts - 1));
    m_rate = named(new QComboBox(this), QStringLiteral("cboMonitorRate"));
    for (int baud : kRates)
        m_rate->addItem(QString::number(baud), baud);
    const int savedRate = settings.value(QStringLiteral("monitor/baud"), 19200).toInt();
    // findData() gives -1 for a rate that is not in the list, and qMax turns this into index 0,
    // which is 4800.
    m_rate->setCurrentIndex(qMax(0, m_rate->findData(savedRate)));
    for (const char *name : {"lblMonitorPort", "lblMonitorRate"})
        m_labels << named(new QLabel(this), QString::fromLatin1(name));
    m_labels[0]->setBuddy(m_port);
    m_labels[1]->setBuddy(m_rate);
    m_start = named(new QPushButton(this), QStringLiteral("cmdMonitorStart"));
    m_start->setCheckable(true);
    m_pause = named(new QPushButton(this), QStringLiteral("cmdMonitorPause"));
    m_pause->setCheckable(true);
    m_clear = named(new QPushButton(this), QStringLiteral("cmdMonitorClear"));
    m_csv = named(new QPushButton(this), QStringLiteral("cmdMonitorCsv"));
    m_pcap = named(new QPushButton(this), QStringLiteral("cmdMonitorPcap"));
    m_status = named(new QLabel(this), QStringLiteral("lblMonitorStatus"));
    m_status->setWordWrap(true);

    // The view sits on the proxy, while the rest of the window works on m_frames directly. Row
    // numbers taken from the view's indexes belong to the proxy.
    auto *colours = new RoleColours(this);
    colours->setSourceModel(m_frames);
    m_table = named(new QTableView(this), QStringLiteral("lstMonitor"));
    m_table->setModel(colours);
    setUpFrameTable(m_table);
    // Column widths are given in digits of the window's font, so they grow with it: at 7 pixels a
    // digit the 40 of the Bytes column make 280 pixels.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const std::pair<int, int> widths[] = {{HeardList::Seq, 6},
                                          {HeardList::Time, 14},
                                          {HeardList::Role, 12},
                                          {HeardList::Address, 7},
                                          {HeardList::Function, 8},
                                          {HeardList::Bytes, 40},
                                          {HeardList::VerdictColumn, 10},
                                          {HeardList::Answers, 8},
                                          {HeardList::Latency, 14}};
    for (const auto &[column, chars] : widths)
        m_table->setColumnWidth(column, chars * digit);

    m_summary = named(new QTableWidget(0, 8, this), QStringLiteral("lstMonitorSummary"));
    m_summary->verticalHeader()->setVisible(false);
    m_summary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_summary->horizontalHeader()->setStretchLastSection(true);

    auto *line = new QHBoxLayout;
    line->addWidget(m_labels[0]);
    line->addWidget(m_port);
    line->addWidget(m_labels[1]);
    line->addWidget(m_rate);
    line->addWidget(m_start);
    line->addStretch();
    line->addWidget(m_pause);
    line->addWidget(m_clear);
    line->addWidget(m_csv);
    line->addWidget(m_pcap);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_table);
    split->addWidget(m_summary);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(m_status);
    layout->addWidget(split);
    resize(940, 560);
    showStatus(
        [] { return tr("选择要监听的端口和波特率，然后按“开始监听”。监听时不发送任何数据。"); });
    retranslate();

    // The button is checkable, so a click has already flipped its checked state when startOrStop()
    // runs. start() and stop() therefore set the state themselves.
    connect(m_start, &QPushButton::clicked, this, &MonitorWindow::startOrStop);
    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        m_frames->setPaused(paused);
        retranslate();
    });
    // Empties the frame list alone. The summary table is read from m_monitor, so its counts go on.
    connect(m_clear, &QPushButton::clicked, m_frames, &HeardList::clear);
    connect(m_csv, &QPushButton::clicked, this, &MonitorWindow::saveCsv);
    connect(m_pcap, &QPushButton::clicked, this, &MonitorWindow::savePcap);
    // Rows are shown a few times a second, not per frame, as the traffic history shows them.
    m_flush = new QTimer(this);
    // The first frame of a batch starts the timer and later ones do not restart it, so a frame
    // waits about 250 ms at most before the table is updated. Restarting it for each frame would
    // put the update off for as long as a busy line keeps talking.
    m_flush->setSingleShot(true);
    m_flush->setInterval(250);
    connect(m_flush, &QTimer::timeout, this, &MonitorWindow::flush);
    connect(&m_monitor, &BusMonitor::heard, this, [this](const HeardFrame &h) {
        m_pending.append(h);
        if (!m_flush->isActive())
            m_flush->start();
    });
    // The monitor ended by itself, so the button is released here and the frames still waiting are
    // shown at once. The reason is captured by value because the status function runs again on a
    // later language change.
    connect(&m_monitor, &BusMonitor::lost, this, [this](const QString &reason) {
        m_start->setChecked(false);
        flush();
        showStatus([reason] { return tr("监听已停止：%1").arg(reason); });
        retranslate();
    });
}

void MonitorWindow::startOrStop()
{
    if (m_monitor.isListening())
        stop();
    else
        start();
    retranslate();
}

void MonitorWindow::start()
{
    const int number = m_port->currentData().toInt();
    const qint32 baud = m_rate->currentData().toInt();
    const CommPort &own = m_controller.MSComm1();
    const QString device = own.portNames().device(number);
    // Released first, so that the two early returns below leave the button unchecked; it is
    // checked again once the monitor has started.
    m_start->setChecked(false);
    // The main window's own line is its to drive; listening there would take it from it.
    if (own.portOpen() && sameDevice(own.deviceName(), device)) {
        const int held = own.commPort();
        showStatus([held] {
            return tr("COM%1 是主窗口正在使用的端口，不能在此监听。请选择连接在另一条线路上的端口，"
                      "或先在主窗口中换用其他端口。")
                .arg(held);
        });
        return;
    }
    const ListenOpenError e = m_monitor.start(device, baud);
    if (!e.ok()) {
        showStatus([number, e] { return tr("无法监听 COM%1：%2").arg(number).arg(e.describe()); });
        return;
    }
    m_start->setChecked(true);
    // Port and rate are remembered only after a successful start, so a choice that could not be
    // opened does not replace the last one that worked.
    QSettings settings;
    settings.setValue(QStringLiteral("monitor/port"), number);
    settings.setValue(QStringLiteral("monitor/baud"), baud);
    showStatus([number, baud] {
        return tr("正在监听 COM%1，%2 波特（只听不发）。").arg(number).arg(baud);
    });
    updateSummary();
}

// The monitor stops before the flush, so that frames heard up to the stop reach the table now and
// not at the timer's next run. The count is copied out because the status function may be called
// long afterwards, when the summary has moved on.
void MonitorWindow::stop()
{
    m_monitor.stop();
    m_start->setChecked(false);
    flush();
    const qint64 frames = m_monitor.summary().frames();
    showStatus([frames] { return tr("监听已停止，共听到 %1 帧。").arg(frames); });
}

void MonitorWindow::flush()
{
    QScrollBar *bar = m_table->verticalScrollBar();
    // Must be read before the rows are added, since new rows raise the maximum and a view at the
    // bottom would no longer seem to be there. A view scrolled up by the operator stays where it
    // is.
    const bool following = bar->value() == bar->maximum();
    m_frames->add(m_pending);
    m_pending.clear();
    if (following && isVisible() && !m_frames->paused())
        m_table->scrollToBottom();
    updateSummary();
}

// Brings the table in line with the summary, one row per address. QMap iterates in key order, so
// addresses are listed in ascending order and a newly heard one may move the rows after it: with 3
// and 9 listed, 5 takes the second row.
void MonitorWindow::updateSummary()
{
    const QMap<int, MonitorSummary::Tally> &addresses = m_monitor.summary().addresses();
    m_summary->setRowCount(int(addresses.size()));
    int row = 0;
    for (auto it = addresses.begin(); it != addresses.end(); ++it, ++row) {
        const MonitorSummary::Tally &t = it.value();
        // The order of these cells must match the header labels in retranslate(). Mean and maximum
        // stay blank while there are no latencies, so that a missing value does not read as zero.
        const QString cells[] = {QString::number(it.key()),
                                 QString::number(t.requests),
                                 QString::number(t.answered),
                                 QString::number(t.exceptions),
                                 QString::number(t.faulty),
                                 QString::number(t.unanswered),
                                 t.latencies ? QString::number(t.latencyMeanMs(), 'f', 1)
                                             : QString(),
                                 t.latencies ? QString::number(t.latencyMaxMs, 'f', 1) : QString()};
        for (int c = 0; c < 8; ++c) {
            auto *item = m_summary->item(row, c);
            // Items are made once and then only given new text, which keeps the selection through
            // the updates. The table owns them and deletes those of rows that setRowCount()
            // removes.
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                m_summary->setItem(row, c, item);
            }
            item->setText(cells[c]);
        }
    }
}

void MonitorWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Takes a function and not a finished string, so that retranslate() can produce the same message
// in the new language. What the function needs must be captured by value, since it outlives the
// caller.
void MonitorWindow::showStatus(std::function<QString()> text)
{
    m_statusText = std::move(text);
    m_status->setText(m_statusText());
}

// Serves state changes as well as language changes: the start and pause texts depend on
// isListening() and isChecked(), so call it after the state has changed, as startOrStop() does.
void MonitorWindow::retranslate()
{
    setWindowTitle(tr("总线监听"));
    m_labels[0]->setText(tr("端口"));
    m_labels[1]->setText(tr("波特率"));
    m_port->setAccessibleName(m_labels[0]->text());
    m_rate->setAccessibleName(m_labels[1]->text());
    m_start->setText(m_monitor.isListening() ? tr("停止监听") : tr("开始监听"));
    m_pause->setText(m_pause->isChecked() ? tr("继续显示") : tr("暂停显示"));
    m_pause->setToolTip(tr("暂停时表格不再更新，监听和记录照常进行；继续时补上暂停期间听到的帧。"));
    m_clear->setText(tr("清除"));
    m_csv->setText(tr("导出 CSV…"));
    m_pcap->setText(tr("导出 pcap…"));
    m_pcap->setToolTip(tr("Wireshark 可打开的抓包文件（链路类型 147，USER0）；在 Wireshark 的 "
                          "DLT_USER 表中把 User 0 (DLT=147) 设为 mbrtu 即可按 Modbus RTU 解码。"));
    m_table->setAccessibleName(windowTitle());
    m_summary->setAccessibleName(tr("各地址统计"));
    m_summary->setHorizontalHeaderLabels({tr("地址"), tr("请求"), tr("应答"), tr("异常"),
                                          tr("有误"), tr("无应答"), tr("平均间隔 (ms)"),
                                          tr("最大间隔 (ms)")});
    // Calling an empty std::function throws, hence the test.
    if (m_statusText)
        m_status->setText(m_statusText());
    // The frame table's headings come from the model and not from this window, so the view has to
    // be told to read them again.
    emit m_frames->headerDataChanged(Qt::Horizontal, 0, HeardList::ColumnCount - 1);
}

void MonitorWindow::saveCsv()
{
    const QString path = askSaveFile(
        this, tr("导出监听记录"), suggestedPath(QStringLiteral("monitor"), QStringLiteral("csv")),
        tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // Path and reason go in through one arg() call. With two chained calls a path such as a%2.csv
    // would have the reason put into its name.
    if (const WriteError e = m_frames->saveCsv(path); !e.ok())
        showMessage(this, Message{tr("监听记录未能保存：%1\n%2").arg(path, e.reason), {}, true});
}

void MonitorWindow::savePcap()
{
    const QString path = askSaveFile(
        this, tr("导出抓包"), suggestedPath(QStringLiteral("monitor"), QStringLiteral("pcap")),
        tr("pcap 抓包文件 (*.pcap)"));
    if (path.isEmpty())
        return;
    if (const WriteError e = m_frames->savePcap(path); !e.ok())
        showMessage(this, Message{tr("抓包未能保存：%1\n%2").arg(path, e.reason), {}, true});
}
