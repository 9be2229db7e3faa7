#pragma once

#include "sim/faults.h"
#include "sim/sensormodel.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <poll.h>
#include <vector>

// Served in the line's own loop, beside it: the simulator's network listeners.
class SideServer {
public:
    virtual ~SideServer() = default;
    // Its descriptors, appended to the ones polled.
    virtual void addPollFds(std::vector<pollfd> &fds) = 0;
    // After each poll: its descriptors as polled, in the order it added them.
    virtual void serve(const pollfd *fds, qint64 turnaroundNs) = 0;
    // How long the poll may sleep for it, in ms; -1 as long as the line lets it.
    virtual int pollTimeoutMs() const = 0;
    // Its counters, for stats.
    virtual QString statsText() const = 0;
};

// Serves the sensor model on one line, with the timing of a real RS-485 line: a request counts
// as received 8 byte-times (10 bits a byte) after its first byte arrived, the reply starts
// one turnaround later, and each reply byte leaves at its own absolute deadline. A sensor only
// understands its own rate: a request that came while the line is set to another one is not
// answered. Commands are read from standard input, one per line, and answered with one line on
// standard output.
class LineServer {
public:
    LineServer(int deviceFd, int baud, SensorModel &model, Faults &faults);

    void setTurnaroundMs(double ms) { m_turnaroundNs = qint64(ms * 1e6); }
    // A two-wire adapter on the line: every request comes back, byte by byte as it crosses
    // the line, whether the sensor answers or not.
    void setAdapterEcho(bool on) { m_adapterEcho = on; }
    // The simulator's own rate; false for a rate termios does not name. On a port of its own
    // (ownsLineRate) the line is set to it as well; on its own pseudo-terminal the line's rate
    // is the one the tool set on its end, and stays so.
    bool setBaud(int baud);
    void setOwnsLineRate(bool on) { m_ownsLineRate = on; }
    // Each reply's last byte is stamped on fd as it leaves: CLOCK_MONOTONIC in nanoseconds, a
    // line each, so that a receiver on the same machine can tell how long its event took.
    void setStampFd(int fd) { m_stampFd = fd; }
    void setSide(SideServer *side) { m_side = side; }
    // Serves until quit, SIGTERM or SIGINT. Returns the exit code.
    int run();

    // One command line; returns the answer line ("ok", "error: ...", or the statistics).
    QString command(const QString &line);
    QString statsText() const;

    // Set by the signal handler.
    static void requestStop();
    static bool stopRequested();

private:
    void readDevice();
    void serveFrames(bool lineIdle);
    void handle(const QByteArray &request, const timespec &firstByte);
    // stamped: the reply's last byte is stamped and its lateness counted (not an echo's).
    bool sendPaced(const QByteArray &bytes, timespec start, bool stamped = true);
    void stamp(qint64 ns);
    bool lineAtOwnRate() const;
    void readStdin();

    int m_fd;
    int m_baud = 19200;
    qint64 m_byteNs = 0;
    bool m_ownsLineRate = false;
    qint64 m_turnaroundNs = 2'000'000;
    bool m_adapterEcho = false;
    SensorModel &m_model;
    Faults &m_faults;

    QByteArray m_rx;
    timespec m_rxFirst{};
    timespec m_rxLast{};
    QByteArray m_stdinBuf;
    bool m_stdinOpen = true;
    bool m_quit = false;

    quint64 m_requests = 0;       // frames taken off the line
    quint64 m_ignored = 0;        // frames a real sensor stays silent on (address, CRC)
    quint64 m_wrongRate = 0;      // frames that came while the line was at another rate
    quint64 m_replies = 0;        // replies put on the line, whole or faulty
    std::vector<qint64> m_lateNs; // last byte written minus its deadline, per reply
    int m_stampFd = -1;
    SideServer *m_side = nullptr;
};
