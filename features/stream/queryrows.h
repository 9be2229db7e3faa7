#pragma once

#include "features/bus/sensorid.h"
#include "modbus/exchange.h"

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
    // The values as the window shows them, empty where there is none.
    QString csvLine() const;
};

// Turns the stream of exchanges into one row per measurement query, at the end of its
// transaction: its sound reply or exception; else the last unsound frame that came, or none.
class QueryRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Which port and rate a query goes out on, asked as it is written.
    void setLine(LineNow line) { m_line = std::move(line); }
    void take(const Exchange &record);
    // The query still waiting gives its row now, with verdict none.
    void finish();
    // The query still waiting gives no row.
    void forget()
    {
        m_waiting.reset();
        m_unsound.reset();
        m_retrying = false;
    }

signals:
    void row(const QueryRow &row);

private:
    // The waiting query's row, with this reply.
    void rowFor(const Exchange &reply);

    LineNow m_line;
    std::optional<Exchange> m_waiting; // the measurement query written last
    SensorLine m_waitingLine;          // and the line it went out on
    std::optional<Exchange> m_unsound; // the last unsound frame that came for it
    bool m_retrying = false;           // its try ended without an answer; another follows
};
