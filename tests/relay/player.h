#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <random>

// A foreign master on the line: requests of mixed functions to the given addresses, each
// waited for as a master does (the reply its function makes, or a silence), then a gap. The
// mix: reads of 1 to 7 registers (3 and 4), the coefficient write (6), writes and reads the
// sensor refuses (exception 02), functions it does not know (16 with its byte count, 1, and
// 41 hex, which no table names: exception 01), and the address read (25 hex).
class Player {
public:
    struct Options {
        QList<quint8> addresses{1};
        int gapMinMs = 0;
        int gapMaxMs = 40;
        int quietMs = 50; // silence after which a request is taken as unanswered
        quint32 seed = 1;
    };

    explicit Player(const Options &options);

    // Starts count more transactions.
    void play(int count) { m_left += count; }
    bool playing() const { return m_left > 0 || m_waiting; }
    int played() const { return m_played; }

    // The request to send now, if its time has come (lineFreeNs: when the line falls quiet);
    // empty otherwise.
    QByteArray next(qint64 nowNs, qint64 lineFreeNs);
    // Bytes a sensor sent (as the sensor sent them, before the line touched them).
    void heard(int sensor, const QByteArray &bytes, qint64 nowNs);
    // Ends a wait that timed out; when the player next wants to act (-1: nothing to do).
    qint64 wakeAtNs(qint64 nowNs, qint64 lineFreeNs);

private:
    QByteArray makeRequest();
    bool answered() const;
    void finish(qint64 atNs);

    Options m_options;
    std::mt19937 m_random;
    int m_left = 0;
    int m_played = 0;
    bool m_waiting = false;
    qint64 m_lastNs = 0; // the request's or the last reply byte's time
    qint64 m_sendAtNs = 0;
    QList<QByteArray> m_replies; // what each sensor said since the request
};
