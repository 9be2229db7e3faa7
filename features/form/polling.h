#pragma once

#include "features/form/windowfields.h"

#include <QObject>
#include <QTimer>

class Measurement;
struct TransactionState;

// Cyclic polling: cmdOneM starts it, Timer2 runs the measurement query on every tick while
// CommReady is set, cmdStopOnce stops it.
class Polling : public QObject {
    Q_OBJECT
public:
    Polling(WindowFields &fields, Measurement &measurement, TransactionState &state,
            QObject *parent = nullptr);

    void start(); // click of cmdOneM
    void stop();  // click of cmdStopOnce
    void tick();  // tick of Timer2

    QTimer &Timer2() { return m_timer; }
    // Ticks that ran the query, for the benchmarks and the soak.
    quint64 queriesSent() const { return m_queries; }

signals:
    void ticked();

private:
    WindowFields &m_fields;
    Measurement &m_measurement;
    TransactionState &m_state;
    QTimer m_timer;
    bool m_inTick = false;
    quint64 m_queries = 0;
};
