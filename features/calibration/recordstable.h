#pragma once

#include "features/calibration/calibrationrecord.h"

#include <QAbstractTableModel>
#include <QDate>

#include <optional>
#include <vector>

// The calibration records as the records window lists them: newest first, narrowed by tag,
// address and a range of local days, the newest record of each tag marked, and each
// coefficient against the one before it for that tag, the last the sensor confirmed (a
// coefficient that walks from one calibration to the next tells of an ageing probe).
class RecordsTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Id,
        Time,
        Tag,
        Address,
        Operator,
        Pair,
        AlkalineRaw,
        AcidRaw,
        Coefficient,
        Change,
        Words,
        Result,
        Verdict, // as found and as left against the limit
        ColumnCount
    };
    // Any cell: true for the newest record of its tag, whether the sensor confirmed it.
    static constexpr int kLatestRole = Qt::UserRole + 1;
    static constexpr int kVerifiedRole = Qt::UserRole + 2;

    struct Filter {
        QString tag;                // exactly this tag; empty: every tag
        std::optional<int> address; // exactly this address
        QDate from;                 // recorded on or after this local day
        QDate to;                   // recorded on or before this local day
    };

    explicit RecordsTable(QObject *parent = nullptr);

    // Every stored record, in any order.
    void setRecords(QList<CalibrationRecord> records);
    void setFilter(const Filter &filter);
    const Filter &filter() const { return m_filter; }

    const CalibrationRecord &at(int row) const { return m_all[m_shown[std::size_t(row)]].record; }
    bool latestOfTag(int row) const { return m_all[m_shown[std::size_t(row)]].latest; }
    // This coefficient minus the previous confirmed one of the tag; none when there is none.
    std::optional<double> change(int row) const { return m_all[m_shown[std::size_t(row)]].change; }
    // The rows shown, newest first.
    QList<CalibrationRecord> shown() const;
    // Every tag, sorted.
    QStringList tags() const;
    // The headers and texts again, in the interface's language now.
    void languageChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        CalibrationRecord record;
        bool latest = false;
        std::optional<double> change;
    };
    bool passes(const CalibrationRecord &r) const;
    void select();

    std::vector<Row> m_all;           // newest first
    std::vector<std::size_t> m_shown; // indexes into m_all
    Filter m_filter;
};
