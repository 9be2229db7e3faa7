/*
 * Sorts the stream's records into counters for each sensor. observe() drops link events and
 * records without a request, and builds the key from port, rate and the request's first byte. A
 * written request is counted and kept as the key's pending wait; a judged record goes to
 * observeReply(), which counts its verdict and, by comparing it with that wait, its latency and
 * signs. A request must therefore be observed before its replies: one that matches no wait still
 * has its verdict counted, but gets no latency.
 */
#include "features/health/healthboard.h"

#include "modbus/linerules.h"

#include <algorithm>

namespace {

constexpr quint8 kAnyAddress = 0xFA;

// A frame of zeros only is how a record says that it names no request.
bool isSet(const SendBuf &frame)
{
    return std::any_of(frame.begin(), frame.end(), [](quint8 b) { return b != 0; });
}

QByteArray bytesOf(const SendBuf &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
}

// The request a record is or answers; a request record that names none is its own bytes.
SendBuf requestOf(const Exchange &record)
{
    // Only a written record of exactly the frame's size is taken as its own request; the size test
    // also keeps the copy below inside the fixed array. Any other record comes back unset, and
    // observe() drops it.
    if (isSet(record.request) || !record.isTx() ||
        record.bytes.size() != qsizetype(sizeof(SendBuf)))
        return record.request;
    SendBuf frame{};
    std::copy(record.bytes.begin(), record.bytes.end(), frame.begin());
    return frame;
}

double ms(std::chrono::nanoseconds ns)
{
    return double(ns.count()) / 1e6;
}

} // namespace

qint64 HealthBoard::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

SensorHealth &HealthBoard::sensor(const SensorKey &key, qint64 ns)
{
    auto it = m_sensors.find(key);
    // The first record from a sensor creates its counters, starting at that record's time. The
    // reference stays good while others are added, since a std::map does not move its entries.
    if (it == m_sensors.end())
        it = m_sensors.emplace(key, SensorHealth(ns, m_window)).first;
    return it->second;
}

void HealthBoard::observe(const QString &port, std::optional<qint32> rate, const Exchange &record)
{
    if (record.isLink())
        return;
    const SendBuf request = requestOf(record);
    if (!isSet(request))
        return; // bytes before any request: no sensor to count them for
    // A port without a rate is keyed with 0. The same address heard at two rates makes two
    // sensors.
    const SensorKey key{port, rate.value_or(0), request[0]};
    if (record.isTx()) {
        sensor(key, record.steadyNs).countRequest(record.steadyNs, request[0] == kAnyAddress);
        // A new request replaces the wait before it, so a reply to an older, different request no
        // longer matches.
        m_pending[key] = Pending{record.steadyNs, request, false, false};
        return;
    }
    if (record.verdict)
        observeReply(key, rate, record);
}

void HealthBoard::observeReply(const SensorKey &key, std::optional<qint32> rate,
                               const Exchange &record)
{
    using Sign = HealthTally::Sign;
    const qint64 ns = record.steadyNs;
    const Verdict verdict = *record.verdict;
    SensorHealth &health = sensor(key, ns);
    auto pending = m_pending.find(key);
    // The whole frame is compared, not just the address. When it does not match, the flags below
    // are set on a local Pending and are lost on return.
    const bool ours = pending != m_pending.end() && pending->second.request == record.request;
    Pending none;
    Pending &p = ours ? pending->second : none;

    std::optional<double> latency;
    const bool fromSensor = verdict.sound() || verdict.kind == VerdictKind::Exception ||
                            verdict.kind == VerdictKind::Late;
    if (fromSensor && ours) {
        // From the request's last byte to the reply's first: the record is stamped when the
        // reply's last byte was taken.
        const auto onLine =
            lineTime(int(sizeof(SendBuf)), rate) + lineTime(int(record.bytes.size()), rate);
        // With 30 ms between the two stamps and 17 ms of line time for both frames, the latency is
        // 13 ms. The floor of zero covers a computed line time longer than the measured gap.
        latency = std::max(0.0, ms(std::chrono::nanoseconds(ns - p.writtenNs) - onLine));
    }
    health.countVerdict(ns, verdict, latency);

    switch (verdict.kind) {
    case VerdictKind::NoReply:
        // A wait in which a damaged frame came is not silent. The wait is kept after this mark, so
        // that a late reply can still be matched and timed.
        if (ours && !p.heard)
            health.countSign(ns, Sign::Silent);
        return;
    case VerdictKind::Echo:
    case VerdictKind::Noise:
        // Leaving before heard is set lets a wait that held only echo or noise still count as
        // silent.
        return;
    case VerdictKind::Unexpected:
        // Another sound reply to a request already answered: a second source at its address.
        if (ours && p.answered && judgeReply(record.request, record.bytes).sound())
            health.countSign(ns, Sign::Doubled);
        else
            health.countSign(ns, Sign::Stray);
        return;
    case VerdictKind::Sound:
    case VerdictKind::Crc:
    case VerdictKind::Address:
    case VerdictKind::Function:
    case VerdictKind::Length:
    case VerdictKind::Exception:
    case VerdictKind::Early:
    case VerdictKind::Late:
    case VerdictKind::MbapProtocol:
    case VerdictKind::MbapLength:
    case VerdictKind::OtherTransaction:
    case VerdictKind::LinkUp:
    case VerdictKind::LinkDown:
    case VerdictKind::DeviceLost:
    case VerdictKind::NotWritten:
        break;
    }
    p.heard = true;
    if (verdict.sound())
        p.answered = true;
    const bool damaged = verdict.kind == VerdictKind::Crc || verdict.kind == VerdictKind::Length;
    // A correct reply to some writes repeats the request, so those are left out; for other
    // requests, a reply that starts with the request's own bytes is an echo.
    if (record.bytes.startsWith(bytesOf(record.request)) &&
        replyShape(record.request) != ReplyShape::WriteEcho) {
        health.countSign(ns, Sign::EchoTaken);
        // This holds until the next request replaces the wait. It is set before the damage test,
        // so an echo judged corrupt is itself counted as spoilt.
        p.echoTaken = true;
    }
    // Frames an echo taken for the reply spoilt tell nothing of the cable.
    if (damaged && p.echoTaken)
        health.countSign(ns, Sign::EchoSpoilt);
    else if (damaged && record.request[0] == kAnyAddress)
        health.countSign(ns, Sign::AddressReadHurt);
}

void HealthBoard::setWindow(std::chrono::seconds window)
{
    m_window = window;
    for (auto &[key, health] : m_sensors)
        health.setWindow(window);
}

void HealthBoard::reset(qint64 nowNs)
{
    for (auto &[key, health] : m_sensors)
        health.reset(nowNs);
    // The sensors stay listed with their counters at zero, but the waits go: a reply to a request
    // from before the reset then adds no latency.
    m_pending.clear();
}

void HealthBoard::reset(const SensorKey &key, qint64 nowNs)
{
    if (const auto it = m_sensors.find(key); it != m_sensors.end())
        it->second.reset(nowNs);
    m_pending.erase(key);
}

QList<SensorKey> HealthBoard::sensors() const
{
    QList<SensorKey> keys;
    for (const auto &[key, health] : m_sensors)
        keys.append(key);
    return keys;
}

// The board keeps ownership. The pointer is null for a sensor not heard, and it outlives a reset,
// which leaves the entries in the map.
const SensorHealth *HealthBoard::find(const SensorKey &key) const
{
    const auto it = m_sensors.find(key);
    return it == m_sensors.end() ? nullptr : &it->second;
}
