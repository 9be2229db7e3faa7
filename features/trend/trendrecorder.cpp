#include "features/trend/trendrecorder.h"

#include "modbus/transactionstate.h"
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
    connect(&transport, &Transport::exchanged, this, &TrendRecorder::take);
}

const TrendRing *TrendRecorder::ring(const SensorId &sensor) const
{
    const auto it = m_rings.find(sensor);
    return it == m_rings.end() ? nullptr : it->second.get();
}

void TrendRecorder::gap(const Query &query)
{
    const auto it = m_rings.find(query.sensor);
    // A sensor that never answered has no line to break.
    if (it == m_rings.end())
        return;
    it->second->appendGap(query.wallMs);
    ++m_revision;
}

void TrendRecorder::take(const Exchange &e)
{
    if (e.isTx()) {
        // The query before got no reply at all.
        if (m_waiting)
            gap(*m_waiting);
        m_waiting.reset();
        if (e.cmdType == ReplyKind::Measurement)
            m_waiting = Query{SensorId{m_line ? m_line() : SensorLine(), e.request[0]}, e.wallMs};
        return;
    }
    // The query's end: its reply, or the mark that none came.
    if (!m_waiting || !e.endsTransaction())
        return;
    const Query query = *m_waiting;
    m_waiting.reset();
    if (!e.verdict->sound()) {
        gap(query);
        return;
    }
    const float values[kQuantities] = {valueOf(e, Reading::Quantity::Ph),
                                       valueOf(e, Reading::Quantity::Temperature)};
    if (std::isnan(values[Ph]) && std::isnan(values[Temperature]))
        return;
    auto &ring = m_rings[query.sensor];
    const bool added = !ring;
    if (added) {
        ring = std::make_unique<TrendRing>(int(kQuantities), m_capacity);
        m_order.append(query.sensor);
    }
    ring->append(e.wallMs, values);
    ++m_revision;
    if (added)
        emit sensorAdded(query.sensor);
}

std::optional<qint64> TrendRecorder::oldestMs() const
{
    std::optional<qint64> t;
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
    m_waiting.reset();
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
