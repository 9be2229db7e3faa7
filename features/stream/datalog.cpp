/*
 * Writes queries to a CSV file while a log is open. Exchanges and results go to m_queries, whose
 * finished rows come back through its row signal to write.
 */
#include "features/stream/datalog.h"

#include "modbus/transport.h"

DataLog::DataLog(QObject *parent) : QObject(parent)
{
    connect(&m_queries, &QueryRows::row, this, &DataLog::write);
}

void DataLog::listen(const Transport &transport)
{
    connect(&transport, &Transport::exchanged, this, qOverload<const Exchange &>(&DataLog::take));
    connect(&transport, &Transport::concluded, this,
            qOverload<const TransactionResult &>(&DataLog::take));
}

void DataLog::take(const Exchange &record)
{
    // Records that arrive with no log open are dropped, not saved for the next one.
    if (m_file.isOpen())
        m_queries.take(record);
}

void DataLog::take(const TransactionResult &result)
{
    if (m_file.isOpen())
        m_queries.take(result);
}

WriteError DataLog::start(const QString &path)
{
    stop();
    m_rowCount = 0;
    // A query written before the log began is not the log's.
    m_queries.forget();
    if (const WriteError e =
            m_file.open(path, QueryRow::csvHeader(), {QueryRow::csvHeaderWithoutLine()});
        !e.ok())
        return e;
    emit loggingChanged(true);
    return {};
}

WriteError DataLog::stop()
{
    if (!m_file.isOpen())
        return {};
    // Finished before the file closes, so a row given out here can still be written.
    m_queries.finish();
    const WriteError e = m_file.close();
    emit loggingChanged(false);
    return e;
}

void DataLog::write(const QueryRow &r)
{
    // Listeners get the row even if writing it fails; m_rowCount counts only written rows.
    emit row(r);
    // The file's header decides the row's form, so the columns match it.
    const WriteError e = m_file.writeLine(r.csvLine(m_file.header() == QueryRow::csvHeader()));
    if (e.ok()) {
        ++m_rowCount;
        return;
    }
    emit loggingChanged(false);
    emit failed(e);
}
