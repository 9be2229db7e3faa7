#pragma once

#include "features/sensor/sensorid.h"
#include "features/trend/trendring.h"
#include "modbus/exchange.h"
#include "modbus/transactionresult.h"

#include <QList>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

class Transport;

// The trend's listener of the stream of results: every measurement query's sound reply gives
// a row of its pH and temperature readings in the ring of the sensor it came from, keyed by the
// port and rate the request went out on and its address; a measurement query that got no sound
// reply gives a gap row, so the line breaks there (one the port refused went nowhere: no row).
// Rings are made as sensors first answer, and hold at most their capacity each.
class TrendRecorder : public QObject {
    Q_OBJECT
public:
    enum Quantity { Ph, Temperature, kQuantities };

    explicit TrendRecorder(qint64 capacity = TrendRing::kDefaultCapacity,
                           QObject *parent = nullptr);
    // Listens to transport from now on.
    void listen(const Transport &transport);
    // Which port and rate a request goes out on; without it every sensor is on an unknown
    // line, known by its address alone.
    void setLine(LineNow line) { m_line = std::move(line); }

    // Takes a request written (the line it goes out on) from the stream of exchanges.
    void take(const Exchange &record);
    // Takes one result of the stream of results.
    void take(const TransactionResult &result);
    // The line went away at wallMs: every sensor's line breaks, and its last reading is stale.
    void lineGone(qint64 wallMs);
    // Whether the newest row of the sensor is no reading: a query without a sound reply, or
    // the line gone, came after its last reading.
    bool stale(const SensorId &sensor) const;

    // The sensors that answered, in the order they first did.
    QList<SensorId> sensors() const { return m_order; }
    const TrendRing *ring(const SensorId &sensor) const;
    // Changes with every row recorded, so a drawing knows when it is out of date.
    quint64 revision() const { return m_revision; }
    // The first and last time recorded over all sensors; none before the first reading.
    std::optional<qint64> oldestMs() const;
    std::optional<qint64> newestMs() const;

signals:
    void sensorAdded(const SensorId &sensor);

private:
    void gap(const SensorId &sensor, qint64 wallMs);

    // The request written last and the line it went out on.
    SendBuf m_written{};
    SensorLine m_writtenLine;

    qint64 m_capacity;
    LineNow m_line;
    std::map<SensorId, std::unique_ptr<TrendRing>> m_rings;
    QList<SensorId> m_order;
    quint64 m_revision = 0;
};
