/*
 * Turns calibration records into a read-only table of due dates for Qt's views. The rows are
 * worked out once per setRecords call, for the day passed in, and data() only formats them. Texts
 * are translated when asked for, so a language change needs signals but no new rows.
 */
#include "features/calibration/duetable.h"

#include <QDateTime>

DueTable::DueTable(QObject *parent) : QAbstractTableModel(parent) {}

void DueTable::setRecords(const QList<CalibrationRecord> &records, const QDate &today)
{
    // The reset brackets the swap because the number and order of rows may both change; views drop
    // their old indexes.
    beginResetModel();
    m_rows = dueList(records, today);
    endResetModel();
}

void DueTable::languageChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // With no rows the last index would be at row -1, hence the check.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int DueTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DueTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DueTable::verdictText(Acceptance verdict)
{
    switch (verdict) {
    case Acceptance::Pass:
        return tr("合格");
    case Acceptance::Adjusted:
        return tr("已调整");
    case Acceptance::Fail:
        return tr("不合格");
    case Acceptance::None:
        break;
    }
    return QStringLiteral("—");
}

QVariant DueTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DueTag &d = m_rows[index.row()];
    // Answered before the column is looked at, so every cell of a row gives the same value.
    if (role == kOverdueRole)
        return d.overdue();
    if (role == Qt::TextAlignmentRole && index.column() == DaysLeft)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Tag:
        return d.last.tag;
    case Last:
        // Shown in local time: 23:30 UTC falls on the next day at UTC+8.
        return QDateTime::fromMSecsSinceEpoch(d.last.utcMs).toString(QStringLiteral("yyyy-MM-dd"));
    case Verdict:
        return verdictText(d.last.verdict);
    case Due:
        return QDateTime::fromMSecsSinceEpoch(d.dueUtcMs).toString(QStringLiteral("yyyy-MM-dd"));
    case DaysLeft:
        // The sign is dropped for overdue rows: -3 reads as 3 days overdue.
        return d.overdue() ? tr("逾期 %1 天").arg(-d.daysLeft) : tr("%1 天").arg(d.daysLeft);
    default:
        return {};
    }
}

QVariant DueTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Tag:
        return tr("位号");
    case Last:
        return tr("上次校准");
    case Verdict:
        return tr("结论");
    case Due:
        return tr("下次到期");
    case DaysLeft:
        return tr("剩余");
    default:
        return {};
    }
}
