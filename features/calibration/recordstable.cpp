/*
 * Keeps all records newest first in m_all and shows a filtered view of them through m_shown, a
 * list of positions in m_all. setRecords() works out each row's change and latest mark over all
 * the records, then select() applies the filter, so narrowing the view does not alter either. A
 * row number of the view has to go through m_shown to reach its record. For that reason select()
 * runs after each change of the records or the filter, inside a model reset.
 */
#include "features/calibration/recordstable.h"

#include "features/calibration/duetable.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

RecordsTable::RecordsTable(QObject *parent) : QAbstractTableModel(parent) {}

void RecordsTable::setRecords(QList<CalibrationRecord> records)
{
    beginResetModel();
    std::stable_sort(records.begin(), records.end(),
                     [](const CalibrationRecord &a, const CalibrationRecord &b) {
                         // Equal times fall back to the id, the higher one counting as newer.
                         return a.utcMs != b.utcMs ? a.utcMs > b.utcMs : a.id > b.id;
                     });
    m_all.clear();
    for (CalibrationRecord &r : records)
        m_all.push_back({std::move(r), false, std::nullopt});
    // Oldest to newest: each record meets the confirmed coefficient its tag had before it.
    QHash<QString, double> confirmed;
    // The change is taken before this record's own value is stored, or it would be compared with
    // itself. An unverified value is compared but does not become the base: 1.00 verified, 1.02
    // unverified and 1.03 verified give none, +0.02 and +0.03.
    for (auto it = m_all.rbegin(); it != m_all.rend(); ++it) {
        const auto value = it->record.coefficientValue();
        const auto before = confirmed.constFind(it->record.tag);
        if (value && before != confirmed.cend())
            it->change = *value - *before;
        if (value && it->record.verified)
            confirmed.insert(it->record.tag, *value);
    }
    QSet<QString> seen;
    // The rows run newest first, so the first one met with a tag is its newest.
    for (Row &row : m_all) {
        row.latest = !seen.contains(row.record.tag);
        seen.insert(row.record.tag);
    }
    select();
    endResetModel();
}

// Only the positions are rebuilt; the records and their marks stay as setRecords() left them.
void RecordsTable::setFilter(const Filter &filter)
{
    beginResetModel();
    m_filter = filter;
    select();
    endResetModel();
}

// Each part of the filter that is unset lets every record through, and those set must all hold.
// Both days are included: the same day as from and to lists that whole local day.
bool RecordsTable::passes(const CalibrationRecord &r) const
{
    if (!m_filter.tag.isEmpty() && r.tag != m_filter.tag)
        return false;
    if (m_filter.address && r.address != *m_filter.address)
        return false;
    const QDate day = QDateTime::fromMSecsSinceEpoch(r.utcMs).date();
    if (m_filter.from.isValid() && day < m_filter.from)
        return false;
    if (m_filter.to.isValid() && day > m_filter.to)
        return false;
    return true;
}

// Goes through m_all in order, so the rows shown stay newest first without another sort.
void RecordsTable::select()
{
    m_shown.clear();
    for (std::size_t i = 0; i < m_all.size(); ++i)
        if (passes(m_all[i].record))
            m_shown.push_back(i);
}

QList<CalibrationRecord> RecordsTable::shown() const
{
    QList<CalibrationRecord> out;
    for (std::size_t i : m_shown)
        out.append(m_all[i].record);
    return out;
}

// Reads all records and not just those shown, so a filter on one tag does not hide the others from
// the list.
QStringList RecordsTable::tags() const
{
    QStringList out;
    for (const Row &row : m_all)
        if (!out.contains(row.record.tag))
            out.append(row.record.tag);
    out.sort();
    return out;
}

void RecordsTable::languageChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Without rows there is no last index to name, so only the headers are announced.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

// A cell has no children in a flat table, so a valid parent gives 0.
int RecordsTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int RecordsTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordsTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_all[m_shown[std::size_t(index.row())]];
    const CalibrationRecord &r = row.record;
    // These two roles answer for the whole row, so they come before anything that looks at the
    // column.
    if (role == kLatestRole)
        return row.latest;
    if (role == kVerifiedRole)
        return r.verified;
    // The text columns named here keep the view's own alignment; the others are set to the right.
    if (role == Qt::TextAlignmentRole && index.column() != Tag && index.column() != Operator &&
        index.column() != Time && index.column() != Result && index.column() != Verdict)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // A dash keeps a word that was not recorded apart from a word of 0.
    const auto word = [](const std::optional<int> &w) {
        return w ? QString::number(*w) : QStringLiteral("—");
    };
    switch (index.column()) {
    case Id:
        return r.id;
    case Time:
        return QDateTime::fromMSecsSinceEpoch(r.utcMs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case Tag:
        // The mark is part of the shown text only; at() gives the bare tag.
        return row.latest ? tr("%1（最新）").arg(r.tag) : r.tag;
    case Address:
        return r.address;
    case Operator:
        return r.operatorName;
    case Pair:
        return r.bufferPair;
    case AlkalineRaw:
        return r.alkaline.raw;
    case AcidRaw:
        return r.acid.raw;
    case Coefficient:
        return r.coefficient;
    case Change:
        // The sign is always shown: 0.0123 reads +0.0123 and no change +0.0000, while the dash
        // means there was nothing to compare with.
        return row.change ? QString::asprintf("%+.4f", *row.change) : QStringLiteral("—");
    case Words:
        return QStringLiteral("%1 / %2").arg(word(r.wordWritten), word(r.wordReadBack));
    case Result:
        return r.verified ? tr("已验证") : tr("未验证");
    case Verdict:
        return DueTable::verdictText(r.verdict);
    default:
        return {};
    }
}

QVariant RecordsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and the other roles are left to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Id:
        return tr("编号");
    case Time:
        return tr("时间");
    case Tag:
        return tr("位号");
    case Address:
        return tr("地址");
    case Operator:
        return tr("操作员");
    case Pair:
        return tr("缓冲液");
    case AlkalineRaw:
        return tr("碱性点");
    case AcidRaw:
        return tr("酸性点");
    case Coefficient:
        return tr("系数");
    case Change:
        return tr("系数变化");
    case Words:
        return tr("写入 / 读回");
    case Result:
        return tr("结果");
    case Verdict:
        return tr("结论");
    default:
        return {};
    }
}
