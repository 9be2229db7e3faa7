#pragma once

#include "features/calibration/recordhistory.h"

#include <QAbstractTableModel>

// lstDue of the records window: each tag's last calibration, its verdict and due date, the
// soonest due first, overdue ones leading and marked.
class DueTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tag, Last, Verdict, Due, DaysLeft, ColumnCount };
    static constexpr int kOverdueRole = Qt::UserRole + 1;

    explicit DueTable(QObject *parent = nullptr);

    // Every stored record; today: the day the days are counted from.
    void setRecords(const QList<CalibrationRecord> &records, const QDate &today);
    const DueTag &at(int row) const { return m_rows[row]; }
    // The headers and texts again, in the interface's language now.
    void languageChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The verdict as the window shows it: 合格, 已调整, 不合格, or — before it was kept.
    static QString verdictText(Acceptance verdict);

private:
    QList<DueTag> m_rows;
};
