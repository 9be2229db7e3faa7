#include "sim/lineserver.h"

#include "sim/controls.h"
#include "sim/linebaud.h"
#include "sim/linespeed.h"
#include "sim/simtext.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

constexpr qint64 kNsPerSec = 1'000'000'000;
constexpr qint64 kSpinNs = 200'000;

qint64 toNs(const timespec &t)
{
    return qint64(t.tv_sec) * kNsPerSec + t.tv_nsec;
}

timespec fromNs(qint64 ns)
{
    timespec t{};
    t.tv_sec = time_t(ns / kNsPerSec);
    t.tv_nsec = long(ns % kNsPerSec);
    return t;
}

timespec now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

// Sleeps until an absolute point of the monotonic clock; false when asked to stop.
bool sleepUntil(qint64 deadlineNs)
{
    const timespec t = fromNs(deadlineNs);
    for (;;) {
        const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
        if (rc == 0)
            return !g_stop;
        if (rc != EINTR || g_stop)
            return false;
    }
}

void answer(const QString &line)
{
    const QByteArray out = line.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
}

qint64 percentile(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

} // namespace

void LineServer::requestStop()
{
    g_stop = 1;
}

bool LineServer::stopRequested()
{
    return g_stop != 0;
}

LineServer::LineServer(int deviceFd, int baud, SensorModel &model, Faults &faults)
    : m_fd(deviceFd), m_baud(baud), m_byteNs(qint64(10) * kNsPerSec / qMax(1, baud)),
      m_model(model), m_faults(faults)
{
}

bool LineServer::setBaud(int baud)
{
    if (!servedRate(baud))
        return false;
    if (m_ownsLineRate && !setLineBaud(m_fd, baud))
        return false;
    m_baud = baud;
    m_byteNs = qint64(10) * kNsPerSec / baud;
    return true;
}

bool LineServer::lineAtOwnRate() const
{
    // On a pseudo-terminal the master reads back the termios of the pair, which the tool set
    // on the slave end it opened; in baud, so that a custom rate (14400) is told apart too.
    return lineBaud(m_fd) == m_baud;
}

QString LineServer::statsText() const
{
    QStringList parts;
    parts << QStringLiteral("requests %1").arg(m_requests)
          << QStringLiteral("replies %1").arg(m_replies)
          << QStringLiteral("ignored %1").arg(m_ignored)
          << QStringLiteral("wrong-rate %1").arg(m_wrongRate);
    for (int i = 0; i < Faults::kKinds; ++i) {
        const auto kind = Faults::Kind(i);
        parts << QStringLiteral("%1 %2").arg(Faults::name(kind)).arg(m_faults.injected(kind));
    }
    parts << QStringLiteral("late-median-us %1").arg(percentile(m_lateNs, 0.5) / 1000)
          << QStringLiteral("late-p99-us %1").arg(percentile(m_lateNs, 0.99) / 1000)
          << QStringLiteral("late-max-us %1")
                 .arg(m_lateNs.empty()
                          ? 0
                          : *std::max_element(m_lateNs.begin(), m_lateNs.end()) / 1000);
    if (m_side)
        parts << m_side->statsText();
    return parts.join(QLatin1Char(' '));
}

QString LineServer::command(const QString &line)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("error: ") + Sim::tr("empty command");
    const QString cmd = words[0];
    if (cmd == QLatin1String("stats"))
        return statsText();
    if (cmd == QLatin1String("quit")) {
        m_quit = true;
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("turnaround")) {
        bool good = false;
        const double ms = words.size() == 2 ? words[1].toDouble(&good) : 0;
        if (!good || ms < 0 || ms > 10000)
            return QStringLiteral("error: ") +
                   Sim::tr("turnaround takes milliseconds from 0 to 10000");
        setTurnaroundMs(ms);
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("adapter-echo")) {
        const QString v = words.value(1);
        if (words.size() != 2 || (v != QLatin1String("on") && v != QLatin1String("off")))
            return QStringLiteral("error: ") + Sim::tr("adapter-echo on or adapter-echo off");
        m_adapterEcho = v == QLatin1String("on");
        return QStringLiteral("ok");
    }
    if (cmd == QLatin1String("baud")) {
        bool good = false;
        const int baud = words.size() == 2 ? words[1].toInt(&good) : 0;
        if (!good || !servedRate(baud))
            return QStringLiteral("error: ") +
                   Sim::tr("baud is 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600 or 115200");
        if (!setBaud(baud))
            return QStringLiteral("error: ") +
                   Sim::tr("the line cannot be set to %1 baud").arg(baud);
        return QStringLiteral("ok");
    }
    const ControlResult r = applyControl(m_model, m_faults, words);
    if (!r.known)
        return QStringLiteral("error: ") + Sim::tr("unknown command '%1'").arg(cmd);
    return r.error.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error: ") + r.error;
}

void LineServer::readDevice()
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0)
            return;
        const timespec t = now();
        if (m_rx.isEmpty())
            m_rxFirst = t;
        m_rxLast = t;
        m_rx.append(buf, n);
    }
}

void LineServer::serveFrames(bool lineIdle)
{
    while (!m_rx.isEmpty() && !m_quit && !g_stop) {
        const int need = SensorModel::expectedLength(m_rx);
        if (m_rx.size() >= need) {
            const QByteArray frame = m_rx.left(need);
            m_rx.remove(0, need);
            const timespec first = m_rxFirst;
            // Bytes already buffered behind this frame start the next one.
            m_rxFirst = m_rxLast;
            handle(frame, first);
            continue;
        }
        if (!lineIdle)
            return;
        // A pause after a short frame ends it, as an RTU receiver does after 3.5 characters.
        const QByteArray frame = m_rx;
        m_rx.clear();
        handle(frame, m_rxFirst);
    }
}

void LineServer::handle(const QByteArray &request, const timespec &firstByte)
{
    ++m_requests;
    // The adapter hears its own request as it leaves: each byte one byte-time after the last.
    if (m_adapterEcho)
        sendPaced(request, firstByte, false);
    // Bytes sent at another rate reach a real sensor as noise: it neither answers nor acts.
    if (!lineAtOwnRate()) {
        ++m_wrongRate;
        return;
    }
    const QByteArray reply = m_model.reply(request);
    if (reply.isEmpty()) {
        ++m_ignored;
        return;
    }
    const Faults::Outcome out = m_faults.apply(reply);
    if (out.bytes.isEmpty())
        return;
    const qint64 received =
        toNs(firstByte) + qint64(std::max<qsizetype>(request.size(), 8)) * m_byteNs;
    qint64 start = received + m_turnaroundNs + qint64(out.extraDelayMs) * 1'000'000;
    if (!out.lead.isEmpty()) {
        // The stray bytes, then a pause longer than the 3.5 characters that end a frame.
        constexpr int kPauseBytes = 4;
        if (!sendPaced(out.lead, fromNs(start), false))
            return;
        start += qint64(out.lead.size() + kPauseBytes) * m_byteNs;
    }
    QByteArray last = out.bytes;
    if (out.tailDelayMs > 0 && out.bytes.size() > 2) {
        // The frame but its CRC, then the CRC after a pause.
        const qsizetype head = out.bytes.size() - 2;
        if (!sendPaced(out.bytes.left(head), fromNs(start), false))
            return;
        start += qint64(head) * m_byteNs + qint64(out.tailDelayMs) * 1'000'000;
        last = out.bytes.right(2);
    }
    if (sendPaced(last, fromNs(start)))
        ++m_replies;
}

bool LineServer::sendPaced(const QByteArray &bytes, timespec start, bool stamped)
{
    const qint64 t0 = toNs(start);
    qint64 deadline = t0;
    qint64 lastLeftNs = 0; // just before the last byte's write: a reader cannot have it sooner
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A byte has left the line when its last bit has: one byte-time after it started.
        deadline = t0 + qint64(i + 1) * m_byteNs;
        const bool last = i + 1 == bytes.size();
        // The wake-up of a sleep comes tens of microseconds late; the last byte, which ends
        // the reply for the receiver, sleeps to just before its deadline and waits out the rest.
        if (!sleepUntil(last ? deadline - kSpinNs : deadline))
            return false;
        while (last && (lastLeftNs = toNs(now())) < deadline) {
        }
        for (;;) {
            const ssize_t n = ::write(m_fd, bytes.constData() + i, 1);
            if (n == 1 || (n < 0 && errno != EINTR))
                break; // a full buffer (nobody reading) drops the byte, as a line would
        }
    }
    if (stamped) {
        m_lateNs.push_back(toNs(now()) - deadline);
        stamp(lastLeftNs);
    }
    return true;
}

void LineServer::stamp(qint64 ns)
{
    if (m_stampFd < 0)
        return;
    char line[24];
    const int n = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(ns));
    if (::write(m_stampFd, line, size_t(n)) != n)
        m_stampFd = -1; // a full disk ends the stamps, not the serving
}

void LineServer::readStdin()
{
    char buf[512];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        // No more commands (no terminal, or the pipe closed): keep serving the line.
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            m_stdinOpen = false;
        return;
    }
    m_stdinBuf.append(buf, n);
    qsizetype nl;
    while ((nl = m_stdinBuf.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_stdinBuf.left(nl)).trimmed();
        m_stdinBuf.remove(0, nl + 1);
        if (line.isEmpty())
            continue;
        answer(command(line));
    }
}

int LineServer::run()
{
    while (!m_quit && !g_stop) {
        // A pause of 3.5 characters ends a frame (at least 1.75 ms, as RTU fixes above 19200
        // baud); the rate may change between two turns.
        const qint64 gapNs = std::max<qint64>(35 * m_byteNs / 10, 1'750'000);
        std::vector<pollfd> fds = {{m_fd, POLLIN, 0}, {m_stdinOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        int timeoutMs = 500; // wakes to notice a stop even without events
        if (!m_rx.isEmpty()) {
            const qint64 left = toNs(m_rxLast) + gapNs - toNs(now());
            timeoutMs = int(std::clamp<qint64>((left + 999'999) / 1'000'000, 0, 500));
        }
        if (m_side) {
            m_side->addPollFds(fds);
            const int sideMs = m_side->pollTimeoutMs();
            if (sideMs >= 0)
                timeoutMs = std::min(timeoutMs, sideMs);
        }
        const int rc = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
        if (rc < 0 && errno != EINTR)
            return 1;
        if (rc > 0 && (fds[0].revents & POLLIN))
            readDevice();
        else if (rc > 0 && (fds[0].revents & (POLLHUP | POLLERR)))
            ::usleep(10'000); // the other end is gone for now: wait, do not spin
        if (rc > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            readStdin();
        if (m_side && !m_quit)
            m_side->serve(fds.data() + 2, m_turnaroundNs);
        const bool idle = !m_rx.isEmpty() && toNs(now()) >= toNs(m_rxLast) + gapNs;
        serveFrames(idle);
    }
    return 0;
}
