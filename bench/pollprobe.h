#pragma once

#include "benchstats.h"

#include <QtGlobal>

#include <functional>

class Polling;
class Transport;

// Runs the window's cyclic polling for a while and prints what a technician would see of it:
// queries a second, replies over queries, tick intervals, and CPU time per query.
class PollProbe {
public:
    // start and stop press cmdOneM and cmdStopOnce the way the form at hand presses buttons.
    PollProbe(Polling &polling, Transport &transport, std::function<void()> start,
              std::function<void()> stop);

    // Starts polling, lets it run `seconds`, stops it, waits for the reply in flight, prints.
    void run(int seconds);

private:
    void print() const;

    Polling &m_polling;
    Transport &m_transport;
    std::function<void()> m_start;
    std::function<void()> m_stop;
    std::vector<bench::Clock::time_point> m_ticks;
    quint64 m_replies = 0;
    quint64 m_queries = 0;
    double m_cpuMicros = 0;
    double m_processCpuMicros = 0;
    bool m_running = false;
};
