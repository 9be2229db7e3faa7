#pragma once

#include "files/writeerror.h"
#include "modbus/exchange.h"

#include <QAbstractTableModel>

#include <deque>

// The traffic history: one row per frame of the stream of exchanges (time, time since its
// request, direction, bytes, verdict), the newest last, at most a fixed number of rows.
class TrafficHistory : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Latency, Direction, Bytes, VerdictColumn, ColumnCount };
    // The verdict's kind as an int (VerdictKind) for any cell of a reply's row; none for a
    // request.
    static constexpr int kVerdictRole = Qt::UserRole + 1;
    static constexpr int kDefaultCapacity = 100000;

    explicit TrafficHistory(int capacity = kDefaultCapacity, QObject *parent = nullptr);

    // Takes records of the stream, in order; the oldest rows go when the history is full.
    void add(const Exchange &record) { add(QList<Exchange>{record}); }
    void add(const QList<Exchange> &records);
    void clear();
    void setPaused(bool paused) { m_paused = paused; }
    bool paused() const { return m_paused; }

    const Exchange &at(int row) const { return m_rows[std::size_t(row)]; }
    // Every row as CSV with its header, the whole file or nothing (writeWholeFile).
    WriteError saveCsv(const QString &path) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int m_capacity;
    bool m_paused = false;
    std::deque<Exchange> m_rows;
};
