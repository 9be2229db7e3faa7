#include "app/stream/trafficwindow.h"

#include "app/messageseam.h"
#include "app/named.h"
#include "app/stream/frametable.h"
#include "features/stream/traffichistory.h"
#include "features/stream/trafficstore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows in colour by verdict: requests plain, sound replies green, exceptions and a network
// connection lost orange, a connection made blue, the rest (corrupt, foreign, stray) red.
class VerdictColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A verdict with its reason (a LINK row's), or bytes, wider than the column: whole in
        // the tooltip.
        if (role == Qt::ToolTipRole && (index.column() == TrafficHistory::VerdictColumn ||
                                        index.column() == TrafficHistory::Bytes))
            return QIdentityProxyModel::data(index, Qt::DisplayRole);
        if (role != Qt::BackgroundRole)
            return QIdentityProxyModel::data(index, role);
        const QVariant kind = QIdentityProxyModel::data(index, TrafficHistory::kVerdictRole);
        if (!kind.isValid())
            return {};
        switch (VerdictKind(kind.toInt())) {
        case VerdictKind::Sound:
            return QColor(214, 245, 214);
        case VerdictKind::Exception:
        case VerdictKind::LinkDown:
        case VerdictKind::DeviceLost:
        case VerdictKind::NotWritten:
            return QColor(255, 228, 196);
        case VerdictKind::LinkUp: // a network port's connection: news, not a fault
            return QColor(214, 230, 245);
        case VerdictKind::Crc:
        case VerdictKind::Address:
        case VerdictKind::Function:
        case VerdictKind::Length:
        case VerdictKind::Unexpected:
        case VerdictKind::Echo:
        case VerdictKind::Noise:
        case VerdictKind::Early:
        case VerdictKind::Late:
        case VerdictKind::NoReply:
        case VerdictKind::MbapProtocol:
        case VerdictKind::MbapLength:
        case VerdictKind::OtherTransaction:
            return QColor(255, 205, 205);
        }
        return {};
    }
};

} // namespace

TrafficWindow::TrafficWindow(TrafficStore &store, QWidget *parent)
    : QWidget(parent), m_history(&store.history()), m_table(new QTableView(this))
{
    auto *colours = new VerdictColours(this);
    colours->setSourceModel(m_history);
    named(m_table, QStringLiteral("lstTraffic"));
    m_table->setModel(colours);
    setUpFrameTable(m_table);

    m_pause = named(new QPushButton(this), QStringLiteral("cmdPause"));
    m_pause->setCheckable(true);
    m_clear = named(new QPushButton(this), QStringLiteral("cmdClear"));
    m_save = named(new QPushButton(this), QStringLiteral("cmdSave"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(900, 420);
    retranslate();

    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        m_history->setPaused(paused);
        retranslate();
    });
    connect(m_clear, &QPushButton::clicked, m_history, &TrafficHistory::clear);
    connect(m_save, &QPushButton::clicked, this, &TrafficWindow::saveCsv);
    // The store hands rows on a few times a second, not per frame. The newest row stays in
    // view unless the operator scrolled away from it.
    connect(m_history, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
        const QScrollBar *bar = m_table->verticalScrollBar();
        m_following = bar->value() == bar->maximum();
    });
    connect(&store, &TrafficStore::flushed, this, &TrafficWindow::follow);
    m_pause->setChecked(m_history->paused());
    m_table->scrollToBottom();
}

void TrafficWindow::follow()
{
    if (m_following && isVisible())
        m_table->scrollToBottom();
}

void TrafficWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TrafficWindow::retranslate()
{
    setWindowTitle(tr("通信记录"));
    m_table->setAccessibleName(windowTitle());
    m_pause->setText(m_pause->isChecked() ? tr("继续") : tr("暂停"));
    m_clear->setText(tr("清除"));
    m_save->setText(tr("保存为 CSV…"));
    // The rows' words are made as they are drawn; the headings are asked for again.
    emit m_history->headerDataChanged(Qt::Horizontal, 0, TrafficHistory::ColumnCount - 1);
    sizeColumns();
}

void TrafficWindow::sizeColumns()
{
    // Wide enough for the column's figures and for its heading in the language shown
    // ("Latency (ms)" is longer than "延时 (ms)").
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QHeaderView *header = m_table->horizontalHeader();
    const struct {
        int column, digits;
    } kColumns[] = {{TrafficHistory::Time, 14},
                    {TrafficHistory::Latency, 9},
                    {TrafficHistory::Direction, 5},
                    {TrafficHistory::Bytes, 58}};
    for (const auto &c : kColumns) {
        const QString heading = m_history->headerData(c.column, Qt::Horizontal).toString();
        const int needed = header->fontMetrics().horizontalAdvance(heading) +
                           2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) +
                           header->style()->pixelMetric(QStyle::PM_HeaderMarkSize);
        m_table->setColumnWidth(c.column, std::max(c.digits * digit, needed));
    }
}

void TrafficWindow::saveCsv()
{
    const QString path = askSaveFile(
        this, tr("保存通信记录"), suggestedPath(QStringLiteral("traffic"), QStringLiteral("csv")),
        tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    if (const WriteError e = m_history->saveCsv(path); !e.ok())
        showMessage(this, Message{tr("通信记录未能保存：%1\n%2").arg(path, e.reason), {}, true});
}
