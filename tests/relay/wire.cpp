/*
 * Models a shared serial line as a queue of bytes with due times. Each send call uses place() to
 * give its bytes the next free slots, and deliver() later writes the due ones to the tap and,
 * where marked, to the master. Sensors get a request at once, without waiting for its slots. A
 * sensor's bytes gather in its open frame until the next request closes it, and frames() joins
 * closed and open frames by start time.
 */
#include "wire.h"

#include "modbus/crc16.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr qint64 kNsPerSec = 1'000'000'000;

// Writes all of bytes to a non-blocking descriptor; what a reader does not take in time is
// dropped, as a full receive buffer drops it.
void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    int idle = 0;
    // The limit is 1000 fruitless tries in a row, since progress resets the count; a slow reader
    // that keeps taking bytes still gets them all.
    while (done < bytes.size() && idle < 1000) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            idle = 0;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            ++idle;
        }
    }
}

} // namespace

// At 19200 baud a byte takes 10 * 1e9 / 19200 = 520833 ns; qMax keeps a rate of 0 from dividing by
// zero. m_open is sized from the member because the parameter has been moved from by then.
Wire::Wire(const Options &options, int masterFd, int tapFd, QList<int> sensorFds, qint64 startNs)
    : m_options(options), m_masterFd(masterFd), m_tapFd(tapFd), m_sensorFds(std::move(sensorFds)),
      m_startNs(startNs), m_byteNs(qint64(10) * kNsPerSec / qMax(1, options.baud)),
      m_freeNs(startNs), m_open(m_sensorFds.size()), m_random(options.seed)
{
}

int Wire::drawFlip()
{
    bool flip = false;
    // Counted flips are used up first; the probability is drawn on only when none are left.
    if (m_options.flipCount > 0) {
        --m_options.flipCount;
        flip = true;
    } else if (m_options.flipProbability > 0) {
        flip = std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.flipProbability;
    }
    if (!flip)
        return -1;
    ++m_flipped;
    // Within the first five bytes, which every frame has (an exception is five long).
    return std::uniform_int_distribution<int>(0, 4)(m_random);
}

void Wire::place(Frame &frame, const QByteArray &bytes, qint64 nowNs, bool toMaster)
{
    for (char c : bytes) {
        quint8 b = quint8(c);
        // The index is compared with the frame's length so far, so the flip also lands when a
        // reply arrives in pieces. With -1 it never matches.
        if (frame.flipped == frame.bytes.size())
            b ^= quint8(1u << std::uniform_int_distribution<int>(0, 7)(m_random));
        const qint64 start = std::max(nowNs, m_freeNs);
        if (frame.bytes.isEmpty())
            frame.startNs = start;
        frame.bytes.append(char(b));
        m_freeNs = start + m_byteNs;
        // A byte is due at the end of its slot. m_freeNs only grows, which keeps the queue in due
        // order, as deliver() needs.
        m_pending.push_back({m_freeNs, b, toMaster});
    }
}

void Wire::closeSensorFrames()
{
    for (Frame &f : m_open) {
        if (!f.bytes.isEmpty())
            m_done.append(f);
        // The entry is emptied in place, not removed, because the position in m_open is the
        // sensor's index.
        f = Frame{};
    }
}

void Wire::sendFromMaster(const QByteArray &bytes, qint64 nowNs)
{
    if (bytes.isEmpty())
        return;
    // Replies so far belong to the previous request, so they are closed before the new one is
    // placed.
    closeSensorFrames();
    Frame frame;
    frame.source = Source::Master;
    frame.flipped = drawFlip();
    place(frame, bytes, nowNs, m_options.adapterEcho);
    m_masterBytes += bytes.size();
    // The sensors hear the request as it went on the line, a flipped byte flipped.
    for (int fd : m_sensorFds)
        writeAll(fd, frame.bytes);
    m_done.append(frame);
}

void Wire::sendFromSensor(int sensor, const QByteArray &bytes, qint64 nowNs)
{
    if (bytes.isEmpty() || sensor < 0 || sensor >= m_open.size())
        return;
    Frame &frame = m_open[sensor];
    // The flip is drawn once per reply, at its first bytes; later pieces join the same frame.
    if (frame.bytes.isEmpty()) {
        frame.source = Source::Sensor;
        frame.sensor = sensor;
        frame.flipped = drawFlip();
    }
    place(frame, bytes, nowNs, true);
    m_sensorBytes += bytes.size();
}

void Wire::sendNoise(const QByteArray &bytes, qint64 nowNs)
{
    if (bytes.isEmpty())
        return;
    Frame frame;
    frame.source = Source::Noise;
    place(frame, bytes, nowNs, true);
    m_noiseBytes += bytes.size();
    m_done.append(frame);
}

qint64 Wire::deliver(qint64 nowNs)
{
    // With a latency timer, what has crossed waits for the timer's next tick.
    const auto handOn = [this](qint64 crossed) {
        const qint64 c = m_options.chunkNs;
        if (c <= 0)
            return crossed;
        // Rounds up to a whole tick counted from m_startNs: with 16 ms chunks, a byte crossed at
        // 17 ms goes out at 32 ms, one at exactly 16 ms stays there.
        return m_startNs + ((crossed - m_startNs + c - 1) / c) * c;
    };
    QByteArray tap;
    QByteArray master;
    while (!m_pending.empty() && handOn(m_pending.front().dueNs) <= nowNs) {
        const Pending p = m_pending.front();
        m_pending.pop_front();
        tap.append(char(p.byte));
        if (p.toMaster)
            master.append(char(p.byte));
    }
    if (!tap.isEmpty())
        writeAll(m_tapFd, tap);
    if (!master.isEmpty())
        writeAll(m_masterFd, master);
    return m_pending.empty() ? -1 : handOn(m_pending.front().dueNs);
}

bool Wire::sensorMidFrame() const
{
    for (const Frame &f : m_open) {
        const auto *b = reinterpret_cast<const quint8 *>(f.bytes.constData());
        const qsizetype n = f.bytes.size();
        // CRC low byte first; a flipped byte never ends sound, so that frame is taken as done.
        const bool sound =
            n >= 4 && crc16Modbus(b, std::size_t(n - 2)) == quint16(b[n - 2] | (b[n - 1] << 8));
        if (n > 0 && !sound && f.flipped < 0)
            return true;
    }
    return false;
}

QList<Wire::Frame> Wire::frames() const
{
    QList<Frame> all = m_done;
    for (const Frame &f : m_open)
        if (!f.bytes.isEmpty())
            all.append(f);
    // m_done is in closing order, not starting order: noise sent after a reply began is stored
    // before that reply is closed.
    std::stable_sort(all.begin(), all.end(),
                     [](const Frame &a, const Frame &b) { return a.startNs < b.startNs; });
    return all;
}
