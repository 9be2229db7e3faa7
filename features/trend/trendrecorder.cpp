/*
 * Turns the results of a transport into rows of per-sensor rings. The line of a request is noted
 * when it is written, and the result is matched back to it to find the sensor. A sound reply then
 * appends a row, creating the ring if need be, while an unsound one appends a gap to a ring that
 * exists already.
 */
#include "features/trend/trendrecorder.h"

#include "modbus/replykind.h"
#include "modbus/transport.h"

#include <cmath>
#include <limits>

namespace {

// A reading's value, or NaN when the reply did not reach its slot.
float valueOf(const Exchange &e, Reading::Quantity quantity)
{
    const auto r = e.reading(quantity);
    return r ? float(r->value()) : std::numeric_limits<float>::quiet_NaN();
}

} // namespace

TrendRecorder::TrendRecorder(qint64 capacity, QObject *parent)
    : QObject(parent), m_capacity(capacity)
{
}

void TrendRecorder::listen(const Transport &transport)
{
    connect(&transport, &Transport::exchanged, this,
            qOverload<const Exchange &>(&TrendRecorder::take));
    connect(&transport, &Transport::concluded, this,
            qOverload<const TransactionResult &>(&TrendRecorder::take));
}

const TrendRing *TrendRecorder::ring(const SensorId &sensor) const
{
    const auto it = m_rings.find(sensor);
    return it == m_rings.end() ? nullptr : it->second.get();
}

void TrendRecorder::gap(const SensorId &sensor, qint64 wallMs)
{
    const auto it = m_rings.find(sensor);
    // A sensor that never answered has no line to break.
    if (it == m_rings.end())
        return;
    it->second->appendGap(wallMs);
    ++m_revision;
}

void TrendRecorder::take(const Exchange &e)
{
    if (!e.isTx())
        return;
    m_written = e.request;
    m_writtenLine = m_line ? m_line() : SensorLine();
}

void TrendRecorder::take(const TransactionResult &result)
{
    // A try written again is not the query's end; one the port refused went nowhere.
    if (result.cmdType != ReplyKind::Measurement || result.retried ||
        result.outcome == TransactionResult::Outcome::NotWritten)
        return;
    // The line the request went out on: the port may have gone on since.
    const SensorLine line = result.request == m_written ? m_writtenLine
                            : m_line                    ? m_line()
                                                        : SensorLine();
    const SensorId sensor{line, result.request[0]};
    // The gap takes the time of writing, as there is no sound reply to take a time from.
    if (!result.sound())
        return gap(sensor, result.writtenWallMs);
    const Exchange &e = result.reply;
    const float values[kQuantities] = {valueOf(e, Reading::Quantity::Ph),
                                       valueOf(e, Reading::Quantity::Temperature)};
    // A reply with neither quantity leaves no row, not even a gap, and makes no ring.
    if (std::isnan(values[Ph]) && std::isnan(values[Temperature]))
        return;
    // operator[] puts in a null pointer for a new sensor, which is how added is found. It has to
    // be filled before returning, because the other methods use the pointers in m_rings unchecked.
    auto &ring = m_rings[sensor];
    const bool added = !ring;
    if (added) {
        ring = std::make_unique<TrendRing>(int(kQuantities), m_capacity);
        m_order.append(sensor);
    }
    ring->append(e.wallMs, values);
    ++m_revision;
    // Emitted last, so a slot called directly finds the ring with its first row and the sensor in
    // sensors().
    if (added)
        emit sensorAdded(sensor);
}

std::optional<qint64> TrendRecorder::oldestMs() const
{
    std::optional<qint64> t;
    // Times in a ring never go down, so its first row is its earliest; value_or starts the minimum
    // with the first ring's own time.
    for (const auto &[sensor, ring] : m_rings)
        if (!ring->empty())
            t = qMin(t.value_or(ring->time(ring->begin())), ring->time(ring->begin()));
    return t;
}

std::optional<qint64> TrendRecorder::newestMs() const
{
    std::optional<qint64> t;
    for (const auto &[sensor, ring] : m_rings)
        if (!ring->empty())
            t = qMax(t.value_or(ring->time(ring->end() - 1)), ring->time(ring->end() - 1));
    return t;
}

void TrendRecorder::lineGone(qint64 wallMs)
{
    // A ring that already ends in a gap gets no second one, so repeated calls add no rows.
    for (auto &[sensor, ring] : m_rings)
        if (!ring->empty() && !ring->isGap(ring->end() - 1))
            ring->appendGap(wallMs);
    ++m_revision;
}

bool TrendRecorder::stale(const SensorId &sensor) const
{
    const TrendRing *r = ring(sensor);
    return r && !r->empty() && r->isGap(r->end() - 1);
}
