#pragma once

#include "modbus/busframe.h"

#include <QMap>
#include <QStringList>

// What a listener heard, by address: the transactions each request began and how they ended,
// the line's turnaround; and the frames no address owns (noise, unknown functions, replies
// nobody asked for).
class MonitorSummary {
public:
    struct Tally {
        qint64 requests = 0;
        qint64 answered = 0;   // a sound reply
        qint64 exceptions = 0; // a sound exception
        qint64 faulty = 0;     // a reply with a wrong CRC or cut short
        qint64 unanswered = 0;
        double latencySumMs = 0;
        double latencyMaxMs = 0;
        qint64 latencies = 0;

        double latencyMeanMs() const
        {
            return latencies > 0 ? latencySumMs / double(latencies) : 0;
        }
    };

    void take(const BusTransaction &t);
    void take(const BusFrame &f);

    const QMap<int, Tally> &addresses() const { return m_addresses; }
    qint64 frames() const { return m_frames; }
    qint64 noiseFrames() const { return m_noiseFrames; }
    qint64 noiseBytes() const { return m_noiseBytes; }
    qint64 unknownFrames() const { return m_unknown; }
    qint64 unexpectedReplies() const { return m_unexpected; }

    // A line per address and one for the rest, in English:
    // "address 1: 12 requests, 10 answered, 1 exception, 0 faulty, 1 unanswered; turnaround
    // 2.1 ms mean, 3.0 ms max".
    QStringList lines() const;

private:
    QMap<int, Tally> m_addresses;
    qint64 m_frames = 0;
    qint64 m_noiseFrames = 0;
    qint64 m_noiseBytes = 0;
    qint64 m_unknown = 0;
    qint64 m_unexpected = 0;
};
