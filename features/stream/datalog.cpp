#include "features/stream/datalog.h"

#include "modbus/transport.h"

#include <QFile>

DataLog::DataLog(QObject *parent) : QObject(parent)
{
    connect(&m_queries, &QueryRows::row, this, &DataLog::write);
}

void DataLog::listen(const Transport &transport)
{
    connect(&transport, &Transport::exchanged, this, &DataLog::take);
}

void DataLog::take(const Exchange &record)
{
    if (m_file.isOpen())
        m_queries.take(record);
}

bool DataLog::start(const QString &path)
{
    stop();
    m_bytes = 0;
    m_rowCount = 0;
    // A query written before the log began is not the log's.
    m_queries.forget();
    if (!m_file.open(path) || !writeLine(QueryRow::csvHeader())) {
        m_file.close();
        return false;
    }
    emit loggingChanged(true);
    return true;
}

void DataLog::stop()
{
    if (!m_file.isOpen())
        return;
    m_queries.finish();
    m_file.close();
    emit loggingChanged(false);
}

bool DataLog::writeLine(const QString &line)
{
    if (m_file.writeLine(line)) {
        m_bytes += line.toUtf8().size() + 1;
        return true;
    }
    // A write cut short leaves part of a row: the file ends with the last whole one.
    if (m_file.path() != QLatin1String("-"))
        QFile::resize(m_file.path(), m_bytes);
    return false;
}

void DataLog::write(const QueryRow &r)
{
    emit row(r);
    if (writeLine(r.csvLine())) {
        ++m_rowCount;
        return;
    }
    emit loggingChanged(false);
    emit failed(m_file.path(), m_file.error());
}
