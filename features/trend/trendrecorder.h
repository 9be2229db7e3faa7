#pragma once

#include "features/trend/trendring.h"
#include "modbus/exchange.h"

#include <QList>
#include <QObject>

#include <map>
#include <memory>
#include <optional>

class Transport;

// The trend's listener of the stream of exchanges: every sound measurement reply gives a row
// of its pH and temperature readings in the ring of the sensor it came from,
// keyed by the request's address; a measurement query that got no sound reply gives a gap
// row, so the line breaks there. Rings are made as sensors first answer, and hold at most
// their capacity each.
class TrendRecorder : public QObject {
    Q_OBJECT
public:
    enum Quantity { Ph, Temperature, kQuantities };

    explicit TrendRecorder(qint64 capacity = TrendRing::kDefaultCapacity,
                           QObject *parent = nullptr);
    // Listens to transport from now on.
    void listen(const Transport &transport);

    // Takes one record of the stream.
    void take(const Exchange &record);

    // The sensors that answered, in the order they first did.
    QList<quint8> addresses() const { return m_order; }
    const TrendRing *ring(quint8 address) const;
    // Changes with every row recorded, so a drawing knows when it is out of date.
    quint64 revision() const { return m_revision; }
    // The first and last time recorded over all sensors; none before the first reading.
    std::optional<qint64> oldestMs() const;
    std::optional<qint64> newestMs() const;

signals:
    void sensorAdded(quint8 address);

private:
    struct Query {
        quint8 address = 0;
        qint64 wallMs = 0;
    };
    void gap(const Query &query);

    qint64 m_capacity;
    std::map<quint8, std::unique_ptr<TrendRing>> m_rings;
    QList<quint8> m_order;
    // The measurement query written last, until its reply came.
    std::optional<Query> m_waiting;
    quint64 m_revision = 0;
};
