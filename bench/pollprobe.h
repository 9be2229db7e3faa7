#pragma once

#include "benchstats.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <vector>

class Polling;
class RequestCycle;
class Transport;

// Runs the window's cyclic polling for a while and prints what a technician would see of it:
// queries a second, replies over queries, tick intervals, and CPU time per query. Given the
// simulator's stamps of each reply's last byte (phcal-sim --stamps), also how long after that
// byte the receive event came.
class PollProbe {
public:
    // start and stop press cmdOneM and cmdStopOnce the way the form at hand presses buttons.
    PollProbe(Polling &polling, Transport &transport, RequestCycle &cycle,
              std::function<void()> start, std::function<void()> stop);

    // Starts polling, lets it run `seconds`, stops it, waits for the reply in flight, prints.
    void run(int seconds);
    // The file phcal-sim --stamps writes: CLOCK_MONOTONIC nanoseconds, a line per reply.
    void setLineStamps(const QString &path) { m_lineStamps = path; }

private:
    void print() const;
    void printReplyEvents() const;

    Polling &m_polling;
    Transport &m_transport;
    std::function<void()> m_start;
    std::function<void()> m_stop;
    std::vector<bench::Clock::time_point> m_ticks;
    std::vector<qint64> m_replyNs; // each reply's record, on the steady (monotonic) clock
    QString m_lineStamps;
    quint64 m_replies = 0;
    quint64 m_queries = 0;
    double m_cpuMicros = 0;
    double m_wakeups = 0;
    double m_processCpuMicros = 0;
    bool m_running = false;
};
