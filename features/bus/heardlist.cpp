/*
 * Keeps a bounded run of heard frames as a table model and writes them to files. A batch given to
 * add() goes to show(), which changes m_rows between the model's begin and end calls, or to m_held
 * during a pause; ending the pause passes the held frames to show(). The exports read both stores
 * through all(), so a pause does not change what they write. Each store is bounded by the capacity
 * on its own, so a paused list can hold up to twice that.
 */
#include "features/bus/heardlist.h"

#include "features/bus/heardforms.h"
#include "features/form/verdicttext.h"
#include "files/exchangecsv.h"
#include "files/pcapfile.h"
#include "files/wholefile.h"

#include <QDateTime>

// A capacity below 1 becomes 1, so show() has room for at least one frame of a batch.
HeardList::HeardList(int capacity, QObject *parent)
    : QAbstractTableModel(parent), m_capacity(qMax(1, capacity))
{
}

void HeardList::add(const QList<HeardFrame> &frames)
{
    // An empty batch must not reach show(), where it would announce an insertion whose last row
    // lies before its first.
    if (frames.isEmpty())
        return;
    if (m_paused) {
        m_held += frames;
        // Kept as the view would keep them: the oldest go first.
        if (m_held.size() > m_capacity)
            m_held.remove(0, m_held.size() - m_capacity);
        return;
    }
    show(frames);
}

void HeardList::show(const QList<HeardFrame> &frames)
{
    // One removal and one insertion for the whole batch: a view follows in one pass.
    const int incoming = int(qMin<qsizetype>(frames.size(), m_capacity));
    // With a capacity of 100, 95 rows and 20 incoming frames, the 15 oldest rows go. A batch of
    // 250 counts as 100, so all the rows go and the batch's last 100 take their place.
    const int drop = qMax(0, int(m_rows.size()) + incoming - m_capacity);
    if (drop > 0) {
        beginRemoveRows({}, 0, drop - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
        endRemoveRows();
    }
    // Read after the removal, so the new rows are numbered from the shortened list.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + incoming - 1);
    for (auto it = frames.cend() - incoming; it != frames.cend(); ++it)
        m_rows.push_back(*it);
    endInsertRows();
}

void HeardList::setPaused(bool paused)
{
    m_paused = paused;
    if (!paused && !m_held.isEmpty()) {
        // Moved out of m_held before show(), so code run by the model's signals does not find the
        // same frames in both stores and count them twice in kept().
        const QList<HeardFrame> held = m_held;
        m_held.clear();
        show(held);
    }
}

void HeardList::clear()
{
    // Held frames go too, but a pause stays in force.
    beginResetModel();
    m_rows.clear();
    m_held.clear();
    endResetModel();
}

QList<HeardFrame> HeardList::all() const
{
    // Rows come first: they do not change during a pause, so the held frames were added after them
    // and the exports keep that order.
    QList<HeardFrame> frames(m_rows.begin(), m_rows.end());
    return frames + m_held;
}

WriteError HeardList::saveCsv(const QString &path) const
{
    QByteArray text = HeardForms::csvHeader().toUtf8() + '\n';
    for (const HeardFrame &h : all())
        text += HeardForms::csvRow(h).toUtf8() + '\n';
    return writeWholeFile(path, text);
}

WriteError HeardList::savePcap(const QString &path) const
{
    QByteArray capture = PcapFile::header();
    // The packet gets the time in microseconds, where the CSV row has it in milliseconds.
    for (const HeardFrame &h : all())
        capture += PcapFile::packet(h.wallUs, h.frame.bytes);
    return writeWholeFile(path, capture);
}

int HeardList::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HeardList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

QString roleText(FrameRole role)
{
    // Noise shares the final return with a value outside the enum; with no default case, a
    // compiler can warn when a role is added and not handled.
    switch (role) {
    case FrameRole::Request:
        return HeardList::tr("请求");
    case FrameRole::Reply:
        return HeardList::tr("应答");
    case FrameRole::Exception:
        return HeardList::tr("异常应答");
    case FrameRole::Unknown:
        return HeardList::tr("未知功能");
    case FrameRole::Noise:
        break;
    }
    return HeardList::tr("噪声");
}

} // namespace

QVariant HeardList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const HeardFrame &h = m_rows[std::size_t(index.row())];
    const BusFrame &f = h.frame;
    if (role == kVerdictRole)
        return int(f.verdict.kind);
    if (role == Qt::TextAlignmentRole &&
        (index.column() == Seq || index.column() == Latency || index.column() == Answers))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // The same test as hasHeader in heardforms.cpp; keep the two alike, or the table and the
    // exports will leave address and function blank for different frames.
    const bool header = f.role != FrameRole::Noise && f.bytes.size() >= 2;
    switch (index.column()) {
    case Seq:
        return QString::number(f.seq);
    case Time:
        // Shown in the local time of the machine that runs the view; the frame's own utcOffsetS
        // goes into the CSV row instead.
        return QDateTime::fromMSecsSinceEpoch(h.wallMs()).toString(QStringLiteral("HH:mm:ss.zzz"));
    case Role:
        return roleText(f.role);
    case Address:
        return header ? QString::number(f.address()) : QString();
    case Function:
        return header ? QString::number(f.function()) : QString();
    case Bytes:
        return ExchangeCsv::hexBytes(f.bytes);
    case VerdictColumn:
        return f.role == FrameRole::Noise ? QString() : verdictText(f.verdict);
    case Answers:
        return f.answers ? QString::number(*f.answers) : QString();
    case Latency:
        return f.latencyMs ? QString::number(*f.latencyMs, 'f', 1) : QString();
    case Values:
        return HeardForms::valuesText(h);
    default:
        return {};
    }
}

QVariant HeardList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Seq:
        return tr("序号");
    case Time:
        return tr("时间");
    case Role:
        return tr("类型");
    case Address:
        return tr("地址");
    case Function:
        return tr("功能码");
    case Bytes:
        return tr("数据");
    case VerdictColumn:
        return tr("判定");
    case Answers:
        return tr("应答请求");
    case Latency:
        return tr("间隔 (ms)");
    case Values:
        return tr("数值");
    default:
        return {};
    }
}
