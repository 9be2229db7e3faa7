#pragma once

#include "features/stream/queryrows.h"
#include "files/linefile.h"

#include <QObject>
#include <QString>

class Transport;

// The data log: from start() on, one CSV row per measurement query (QueryRow), written line
// by line and flushed, so a crash loses at most the row in progress. A write that fails stops
// the log and says why; the rows written before stay whole (a row cut short is cut off), and
// the line is never held up: a row is written, or the log stops, and the stream goes on.
class DataLog : public QObject {
    Q_OBJECT
public:
    explicit DataLog(QObject *parent = nullptr);
    // Takes the stream of transport from now on.
    void listen(const Transport &transport);
    // Which port and rate a query goes out on, for each row.
    void setLine(LineNow line) { m_queries.setLine(std::move(line)); }
    void take(const Exchange &record);
    void take(const TransactionResult &result);

    // Opens path, or standard output for "-": a new file gets the header, a log of the same
    // header is appended to, any other file is refused and left as it is (LineFile).
    WriteError start(const QString &path);
    // The query still waiting is written with verdict none; then the file is closed. What
    // failed at the end, if anything (a failed row has been signalled already).
    WriteError stop();

    bool isLogging() const { return m_file.isOpen(); }
    QString path() const { return m_file.path(); }
    quint64 rowsWritten() const { return m_rowCount; }

signals:
    // Every row, written or not (the command-line tool prints them as JSON too).
    void row(const QueryRow &queryRow);
    // The log stopped because a write failed.
    void failed(const WriteError &error);
    // The log started or stopped, for whatever shows its state.
    void loggingChanged(bool logging);

private:
    void write(const QueryRow &r);

    QueryRows m_queries;
    LineFile m_file;
    quint64 m_rowCount = 0;
};
