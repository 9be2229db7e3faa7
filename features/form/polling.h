#pragma once

#include "features/form/windowfields.h"

#include <QObject>
#include <QTimer>

class LineUse;
class Measurement;
struct TransactionState;

// Cyclic polling: cmdOneM starts it, Timer2 runs the measurement query on every tick while
// CommReady is set, cmdStopOnce stops it. While another user holds the line (LineUse), Timer2 is
// stopped, and started again once the line is free, if it ran.
class Polling : public QObject {
    Q_OBJECT
public:
    Polling(WindowFields &fields, Measurement &measurement, TransactionState &state,
            LineUse &lineUse, QObject *parent = nullptr);

    void start(); // click of cmdOneM
    void stop();  // click of cmdStopOnce
    void tick();  // tick of Timer2

    QTimer &Timer2() { return m_timer; }
    // Ticks that ran the query, for the benchmarks and the soak.
    quint64 queriesSent() const { return m_queries; }
    // Whether the polling ran and waits now for the line.
    bool heldOff() const { return m_heldOff; }

signals:
    void ticked();
    // cmdStopOnce stopped it: no reading is due any more.
    void stopped();
    void heldOffChanged(bool heldOff);

private:
    // The line is taken or free again.
    void lineUseChanged();
    void holdOff();

    WindowFields &m_fields;
    Measurement &m_measurement;
    TransactionState &m_state;
    LineUse &m_lineUse;
    QTimer m_timer;
    bool m_heldOff = false;
    bool m_inTick = false;
    quint64 m_queries = 0;
};
