/*
 * Writes each exchange of the transport as a CSV line while the file is open, and signals a failed
 * write.
 */
#include "features/stream/traffictrace.h"

#include "files/exchangecsv.h"
#include "modbus/transport.h"

TrafficTrace::TrafficTrace(Transport &transport, QObject *parent) : QObject(parent)
{
    connect(&transport, &Transport::exchanged, this, [this](const Exchange &record) {
        // Records that come before open() or after close() are dropped.
        if (!m_file.isOpen())
            return;
        if (const WriteError e = m_file.writeLine(ExchangeCsv::trafficRow(record)); !e.ok())
            emit failed(e);
    });
}

WriteError TrafficTrace::open(const QString &path)
{
    return m_file.open(path, ExchangeCsv::trafficHeader());
}
