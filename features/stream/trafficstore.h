#pragma once

#include "features/stream/traffichistory.h"
#include "modbus/exchange.h"

#include <QList>
#include <QObject>
#include <QTimer>

class Transport;

// The traffic history of the window's line from the moment the store is made: every record of
// the transport's stream, handed to the history a few times a second (a view redrawn for every
// frame would cost the line more than the frames themselves). Bounded as the history is; the
// traffic window only views it.
class TrafficStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kFlushMs = 250;

    explicit TrafficStore(const Transport &transport,
                          int capacity = TrafficHistory::kDefaultCapacity,
                          QObject *parent = nullptr);

    TrafficHistory &history() { return m_history; }
    // Hands what came since the last time to the history now.
    void flush();

signals:
    // Rows came into the history.
    void flushed();

private:
    TrafficHistory m_history;
    QList<Exchange> m_pending;
    QTimer m_flush;
};
