#pragma once

#include "features/bus/heardframe.h"
#include "files/writeerror.h"

#include <QAbstractTableModel>

#include <deque>

// The frames a listener heard, a row each, the newest last, at most a fixed number. A paused
// view shows what it showed while the frames go on being kept; they are shown when it goes
// on. The exports take every frame kept, shown or not: CSV with the command line's fields, or
// a pcap capture for Wireshark.
class HeardList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Seq,
        Time,
        Role,
        Address,
        Function,
        Bytes,
        VerdictColumn,
        Answers,
        Latency,
        Values,
        ColumnCount
    };
    // The verdict's kind as an int (VerdictKind) for any cell of a row.
    static constexpr int kVerdictRole = Qt::UserRole + 1;
    static constexpr int kDefaultCapacity = 100000;

    explicit HeardList(int capacity = kDefaultCapacity, QObject *parent = nullptr);

    void add(const QList<HeardFrame> &frames);
    void clear();
    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    // Every frame kept, those a paused view does not show yet included.
    qsizetype kept() const { return m_rows.size() + m_held.size(); }
    const HeardFrame &at(int row) const { return m_rows[std::size_t(row)]; }

    // The whole file or nothing (writeWholeFile).
    WriteError saveCsv(const QString &path) const;
    WriteError savePcap(const QString &path) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void show(const QList<HeardFrame> &frames);
    QList<HeardFrame> all() const;

    int m_capacity;
    bool m_paused = false;
    std::deque<HeardFrame> m_rows;
    QList<HeardFrame> m_held; // heard while the view was paused
};
