/*
 * Collects the transport's records and passes them to the history in batches, by timer or on a
 * direct flush().
 */
#include "features/stream/trafficstore.h"

#include "modbus/transport.h"

TrafficStore::TrafficStore(const Transport &transport, int capacity, QObject *parent)
    : QObject(parent), m_history(capacity)
{
    m_flush.setSingleShot(true);
    m_flush.setInterval(kFlushMs);
    connect(&m_flush, &QTimer::timeout, this, &TrafficStore::flush);
    connect(&transport, &Transport::exchanged, this, [this](const Exchange &record) {
        m_pending.append(record);
        // A running timer is not restarted; otherwise steady traffic would keep postponing the
        // flush.
        if (!m_flush.isActive())
            m_flush.start();
    });
}

void TrafficStore::flush()
{
    // A direct call makes the pending timeout needless.
    m_flush.stop();
    if (m_pending.isEmpty())
        return;
    m_history.add(m_pending);
    m_pending.clear();
    emit flushed();
}
