/*
 * Keeps the newest exchanges in a bounded queue and serves them as a flat table. Records enter in
 * batches through add(), which makes room at the front before appending, so row numbers shift once
 * the table is full. Views read cells through data(), while saveCsv() writes the same rows through
 * the CSV helpers.
 */
#include "features/stream/traffichistory.h"

#include "features/form/verdicttext.h"
#include "files/exchangecsv.h"
#include "files/wholefile.h"

#include <QDateTime>

// A capacity of zero or less becomes 1, so there is always room for the newest record.
TrafficHistory::TrafficHistory(int capacity, QObject *parent)
    : QAbstractTableModel(parent), m_capacity(qMax(1, capacity))
{
}

void TrafficHistory::add(const QList<Exchange> &records)
{
    // Records that come while paused are discarded, not held for later.
    if (m_paused || records.isEmpty())
        return;
    // One removal and one insertion for the whole batch: a view follows in one pass.
    const int incoming = int(qMin<qsizetype>(records.size(), m_capacity));
    // With capacity 1000, 990 rows and 30 records, 20 old rows go. A batch larger than the
    // capacity counts as exactly the capacity and pushes out every old row.
    const int drop = qMax(0, int(m_rows.size()) + incoming - m_capacity);
    if (drop > 0) {
        beginRemoveRows({}, 0, drop - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
        endRemoveRows();
    }
    // Taken after the removal, as the insertion must be announced with the row numbers then valid.
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + incoming - 1);
    // Starts incoming records before the end, so an oversized batch loses its oldest ones.
    for (auto it = records.cend() - incoming; it != records.cend(); ++it) {
        m_rows.push_back(*it);
        // A row keeps what it shows; the readings are the trend's and the log's business.
        m_rows.back().readings.clear();
    }
    endInsertRows();
}

void TrafficHistory::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int TrafficHistory::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TrafficHistory::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficHistory::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Exchange &e = m_rows[std::size_t(index.row())];
    // Answered before the column is looked at, so each cell of a row gives the same kind.
    if (role == kVerdictRole)
        return e.verdict ? QVariant(int(e.verdict->kind)) : QVariant();
    if (role == Qt::TextAlignmentRole && index.column() == Latency)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        // Shown in the local time of this computer, whereas the CSV uses the offset stored with
        // the record.
        return QDateTime::fromMSecsSinceEpoch(e.wallMs).toString(QStringLiteral("HH:mm:ss.zzz"));
    case Latency:
        return e.latencyMs ? QString::number(*e.latencyMs, 'f', 1) : QString();
    case Direction:
        return ExchangeCsv::direction(e);
    case Bytes:
        return ExchangeCsv::hexBytes(e.bytes);
    case VerdictColumn:
        if (!e.verdict)
            return QString();
        if (e.note.isEmpty())
            return verdictText(*e.verdict);
        return tr("%1：%2").arg(verdictText(*e.verdict), e.note);
    default:
        return {};
    }
}

QVariant TrafficHistory::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers fall to the base class, which numbers rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time:
        return tr("时间");
    case Latency:
        return tr("延时 (ms)");
    case Direction:
        return tr("方向");
    case Bytes:
        return tr("数据");
    case VerdictColumn:
        return tr("判定");
    default:
        return {};
    }
}

WriteError TrafficHistory::saveCsv(const QString &path) const
{
    // The whole text is built in memory first, so writeWholeFile gets it in one piece.
    QByteArray csv = ExchangeCsv::trafficHeader().toUtf8() + '\n';
    for (const Exchange &e : m_rows)
        csv += ExchangeCsv::trafficRow(e).toUtf8() + '\n';
    return writeWholeFile(path, csv);
}
