#pragma once

#include "features/sensor/sensorid.h"
#include "modbus/exchange.h"
#include "modbus/transactionresult.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

// One measurement query as the data log keeps it: the time of its reply (of the query when
// none came), the request's address and function code, the readings of the four display slots
// (none where the reply did not reach the slot), the verdict's machine word ("none" when no
// reply came before the next query), the reply's bytes, and the port and rate the query went
// out on, which with the address tell the sensor.
struct QueryRow {
    qint64 wallMs = 0;
    int utcOffsetS = 0;
    quint8 address = 0;
    quint8 function = 0;
    std::array<std::optional<Reading>, 4> values; // pH, temperature, humidity, pressure
    QString verdict;
    QByteArray reply;
    SensorLine line; // 0 where it is not known

    // "time,address,function,ph,temperature,humidity,pressure,verdict,reply,port,baud": the
    // sensor's line last, after the columns of files written before it was kept.
    static QString csvHeader();
    // The header of the logs written before the line was kept, without its two columns.
    static QString csvHeaderWithoutLine();
    // The values as the window shows them, empty where there is none; withLine false: in the
    // columns of the earlier header.
    QString csvLine(bool withLine = true) const;
};

// One row per measurement query, from its transaction's result: its sound reply or
// exception; else the last unsound frame that came, or none. A query the port refused is no
// row: nothing went out. A late reply is a row of its own, for the query it answers (its
// address, verdict late), after the row of the query whose wait it crossed; a row written is
// never written again.
class QueryRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Which port and rate a query goes out on, asked as it is written.
    void setLine(LineNow line) { m_line = std::move(line); }
    // The stream of exchanges: which query is on its way, and the late replies.
    void take(const Exchange &record);
    // The stream of results: a query's end.
    void take(const TransactionResult &result);
    // The query still waiting gives its row now, with verdict none; a late reply held for
    // after it, its own.
    void finish();
    // The query still waiting, and a late reply held for after it, give no row.
    void forget()
    {
        m_waiting.reset();
        m_late.clear();
    }

signals:
    void row(const QueryRow &row);

private:
    void flushLate();

    LineNow m_line;
    std::optional<Exchange> m_waiting; // the request written last, until its result
    SensorLine m_waitingLine;          // and the line it went out on
    QList<QueryRow> m_late;            // late replies that came during its wait
};
