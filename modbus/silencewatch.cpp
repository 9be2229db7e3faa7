#include "modbus/silencewatch.h"

#include "modbus/linerules.h"

#include "modbus/framesizes.h"

#include "modbus/lineport.h"

#include <algorithm>
#include <cmath>

namespace {
// 10 bits a byte: a start bit, 8 data bits, a stop bit.
// One byte's time on the line, in milliseconds (lineTime's rule: 10 bits a byte).
double byteMs(std::optional<qint32> rate)
{
    return double(lineTime(1, rate).count()) / 1e6;
}
} // namespace

SilenceWatch::SilenceWatch(LinePort &port, QObject *parent) : QObject(parent), m_port(port)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SilenceWatch::check);
}

std::chrono::microseconds SilenceWatch::frameGap(const LinePort &port)
{
    // A USB adapter may hold bytes back a few milliseconds beyond the line's own timing.
    constexpr double kAdapterMarginMs = 4.0;
    constexpr double kShortestGapMs = 1.75;
    const double gapMs = std::max(3.5 * byteMs(port.lineRate()), kShortestGapMs) + kAdapterMarginMs;
    return std::chrono::microseconds(std::llround(gapMs * 1000.0)) + port.addedLatency();
}

void SilenceWatch::start(int owed, int held, bool afterRequest)
{
    if (!m_port.isOpen())
        return;
    m_owed = owed;
    m_held = held;
    const double gapMs = double(frameGap(m_port).count()) / 1000.0;
    m_gapMs = int(std::ceil(gapMs));
    m_count = -1;
    m_grewNs = 0;
    // The first look when the shortest frame worth it (an exception, 5 bytes) could have
    // crossed the line after a request: a whole reply usually raises its event before that.
    const double frameMs =
        afterRequest ? (kRequestLength + kExceptionLength) * byteMs(m_port.lineRate()) : 0.0;
    m_timer.start(int(std::ceil(frameMs + gapMs)));
}

void SilenceWatch::check()
{
    // Nothing yet: look less and less often.
    constexpr int kLongestLookMs = 125;
    const int waiting = m_port.isOpen() ? m_port.available() : 0;
    if (!m_port.isOpen() || (m_owed > 0 && waiting >= m_owed)) {
        m_timer.stop(); // closed, or the receive event is due
        return;
    }
    const int count = m_held + waiting;
    if (count == 0) {
        m_timer.setInterval(std::min(2 * m_timer.interval(), kLongestLookMs));
        m_count = 0;
        return;
    }
    m_timer.setInterval(m_gapMs);
    if (count != m_count) {
        m_count = count; // still arriving
        m_grewNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
        return;
    }
    m_timer.stop();
    emit silent();
}
