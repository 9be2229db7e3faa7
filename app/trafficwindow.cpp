/*
 * Shows a live table of the exchanges a transport reports and lets the user pause, clear or save
 * them. Each exchanged signal hands its record to the history model, which the window owns; a
 * colouring proxy sits between that model and the table. The buttons act on the history, not on
 * the proxy, so the colours affect the display alone. The scroll position is judged before a
 * record is added and applied afterwards.
 */
#include "app/trafficwindow.h"

#include "app/messageseam.h"
#include "features/traffichistory.h"
#include "modbus/transport.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Rows in colour by verdict: requests plain, sound replies green, exceptions orange, the rest
// (corrupt, foreign, stray) red.
class VerdictColours : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Text, alignment and the other roles pass through unchanged; the verdict is looked up
        // just for the background.
        if (role != Qt::BackgroundRole)
            return QIdentityProxyModel::data(index, role);
        const QVariant kind = QIdentityProxyModel::data(index, TrafficHistory::kVerdictRole);
        // A row without a verdict gets no brush, so the table paints its normal background.
        if (!kind.isValid())
            return {};
        switch (VerdictKind(kind.toInt())) {
        case VerdictKind::Sound:
            return QColor(214, 245, 214);
        case VerdictKind::Exception:
            return QColor(255, 228, 196);
        default:
            return QColor(255, 205, 205);
        }
    }
};

// The name serves as both object name and accessible description, so the button can be found by it
// whatever language its text is in. The parent owns the button.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleDescription(name);
    return b;
}

} // namespace

TrafficWindow::TrafficWindow(Transport &transport, QWidget *parent)
    : QWidget(parent), m_history(new TrafficHistory(TrafficHistory::kDefaultCapacity, this)),
      m_table(new QTableView(this))
{
    setWindowTitle(tr("通信记录"));
    auto *colours = new VerdictColours(this);
    colours->setSourceModel(m_history);
    m_table->setObjectName(QStringLiteral("lstTraffic"));
    m_table->setAccessibleDescription(m_table->objectName());
    m_table->setAccessibleName(windowTitle());
    // The model goes in before the column widths are set below: the header has no sections to size
    // until it has a model.
    m_table->setModel(colours);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setVisible(false);
    // Rows of one height, columns sized once: a view that measures 100,000 rows on every
    // insert would slow the line it shows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Widths are counted in digits of the current font, so they grow with it: at 7 pixels a digit,
    // 14 digits give 98 pixels.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_table->setColumnWidth(TrafficHistory::Time, 14 * digit);
    m_table->setColumnWidth(TrafficHistory::Latency, 9 * digit);
    m_table->setColumnWidth(TrafficHistory::Direction, 5 * digit);
    m_table->setColumnWidth(TrafficHistory::Bytes, 58 * digit);

    m_pause = button(QStringLiteral("cmdPause"), tr("暂停"), this);
    m_pause->setCheckable(true);
    QPushButton *clear = button(QStringLiteral("cmdClear"), tr("清除"), this);
    QPushButton *save = button(QStringLiteral("cmdSave"), tr("保存为 CSV…"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_pause);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(900, 420);

    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        m_history->setPaused(paused);
        m_pause->setText(paused ? tr("继续") : tr("暂停"));
    });
    connect(clear, &QPushButton::clicked, m_history, &TrafficHistory::clear);
    connect(save, &QPushButton::clicked, this, &TrafficWindow::saveCsv);
    connect(&transport, &Transport::exchanged, this, [this](const Exchange &record) {
        // The newest row stays in view unless the operator scrolled away from it.
        QScrollBar *bar = m_table->verticalScrollBar();
        // Read before add(), since a new row can raise the maximum and make a view at the bottom
        // look scrolled up. While all rows fit, both values are 0 and the view counts as
        // following.
        const bool following = bar->value() == bar->maximum();
        m_history->add(record);
        if (following && isVisible())
            m_table->scrollToBottom();
    });
}

void TrafficWindow::saveCsv()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested =
        folder + QStringLiteral("/phcal-traffic-%1.csv")
                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString path = askSaveFile(this, tr("保存通信记录"), suggested, tr("CSV 文件 (*.csv)"));
    // An empty path ends the save without a message.
    if (path.isEmpty())
        return;
    QString error;
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for a placeholder.
    if (!m_history->saveCsv(path, &error))
        showMessage(this, Message{tr("通信记录未能保存：%1\n%2").arg(path, error), {}, true});
}
