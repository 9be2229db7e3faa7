#include "features/bus/busscan.h"

#include "features/bus/sensorprobe.h"
#include "serial/commport.h"

#include <algorithm>

using std::chrono::microseconds;

namespace {
QString lineSettings(int baud)
{
    return QString::number(baud) + QStringLiteral(",N,8,1");
}

bool sameRequest(const SendBuf &a, const SendBuf &b)
{
    return std::equal(a.begin(), a.begin() + 6, b.begin());
}
} // namespace

bool ScanOptions::valid() const
{
    const bool ratesGood =
        !rates.isEmpty() && std::all_of(rates.begin(), rates.end(), [](int b) { return b > 0; });
    return ratesGood && from >= kLowestAddress && from <= to && to <= kHighestAddress &&
           allowance.count() >= 0 && allowance.count() <= kLongestAllowanceMs;
}

BusScan::BusScan(Transport &transport, CommPort &port, QObject *parent)
    : QObject(parent), m_transport(transport), m_port(port), m_portAlive(&port)
{
    m_deadline.setSingleShot(true);
    // A coarse timer may fire 5 % late: on 144 probes that is most of the margin of the line.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &BusScan::onDeadline);
    connect(&m_transport, &Transport::probeAnswered, this, &BusScan::onAnswered);
}

BusScan::~BusScan()
{
    if (m_running && m_portAlive)
        m_port.setSettings(m_savedSettings);
}

microseconds BusScan::emptyLineTime(const ScanOptions &options)
{
    microseconds total{0};
    const SendBuf addressRead = SensorProbe::addressRead().frame;
    const SendBuf sweep = SensorProbe::measurementRead(1, SensorProbe::kSweepCount, 0).frame;
    const int addresses = options.thorough ? options.to - options.from + 1 : 0;
    for (int baud : options.rates)
        total += SensorProbe::lineWait(addressRead, baud, options.allowance) +
                 addresses * SensorProbe::lineWait(sweep, baud, options.allowance);
    return total;
}

bool BusScan::start(const ScanOptions &options)
{
    if (m_running || !options.valid() || !m_port.portOpen())
        return false;
    m_options = options;
    m_running = true;
    ++m_run;
    m_savedSettings = m_port.settings();
    m_found.clear();
    m_rateIndex = 0;
    m_spent = microseconds{0};
    emit started();
    beginRate();
    return true;
}

void BusScan::cancel()
{
    if (m_running)
        finish(End::Cancelled);
}

void BusScan::finish(End end)
{
    m_deadline.stop();
    if (m_waiting)
        m_transport.abandonProbe();
    m_waiting = false;
    m_running = false;
    // Whatever ended the scan; on a closed port the settings wait for its next open.
    m_port.setSettings(m_savedSettings);
    emit finished(end);
}

void BusScan::beginRate()
{
    if (m_rateIndex >= m_options.rates.size())
        return finish(End::Done);
    if (m_port.setSettings(lineSettings(baud())) != CommError::None)
        return finish(m_port.portOpen() ? End::RateRefused : End::PortClosed);
    m_atRate.clear();
    m_stage = Stage::AddressRead;
    send(SensorProbe::addressRead());
}

void BusScan::beginSweep()
{
    m_stage = Stage::Sweep;
    m_address = m_options.from;
    send(SensorProbe::measurementRead(quint8(m_address), SensorProbe::kSweepCount,
                                      ReplyKind::Probe));
}

void BusScan::beginReadings()
{
    m_stage = Stage::Reading;
    m_address = 0;
    if (m_atRate.isEmpty()) {
        ++m_rateIndex;
        return beginRate();
    }
    send(SensorProbe::measurementRead(quint8(m_atRate.first().address), SensorProbe::kReadingCount,
                                      ReplyKind::Probe));
}

microseconds BusScan::wait(quint8 count) const
{
    const SendBuf frame = count == 0 ? SensorProbe::addressRead().frame
                                     : SensorProbe::measurementRead(1, count, 0).frame;
    return SensorProbe::lineWait(frame, baud(), m_options.allowance);
}

void BusScan::send(const Probe &probe)
{
    if (!m_port.portOpen() || !m_transport.sendProbe(probe))
        return finish(End::PortClosed);
    m_probe = probe.frame;
    m_waiting = true;
    m_unsound = false;
    const microseconds line = SensorProbe::lineWait(probe.frame, baud(), m_options.allowance);
    m_spent += line;
    m_deadline.start(int(std::chrono::ceil<std::chrono::milliseconds>(line).count()));
    reportProgress(m_stage == Stage::AddressRead ? std::nullopt
                                                 : std::optional<int>(probe.frame[0]));
}

void BusScan::onAnswered(const Exchange &reply)
{
    if (!m_waiting || !sameRequest(reply.request, m_probe) || !reply.verdict)
        return;
    if (reply.verdict->sound() || reply.verdict->kind == VerdictKind::Exception) {
        // A whole frame: the line is free again. The next probe goes from the event loop, not
        // from inside the port's receive event.
        m_waiting = false;
        m_deadline.stop();
        const Exchange taken = reply;
        const Outcome outcome = reply.verdict->sound() ? Outcome::Sound : Outcome::Unsound;
        QTimer::singleShot(0, this, [this, taken, outcome, run = m_run] {
            if (m_running && run == m_run)
                step(outcome, &taken);
        });
        return;
    }
    // Corrupt or cut short (sensors answering at once): the rest of it may still be on the
    // line, so the wait runs out before the next probe.
    m_unsound = true;
}

void BusScan::onDeadline()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_transport.abandonProbe();
    step(m_unsound ? Outcome::Unsound : Outcome::Silent, nullptr);
}

void BusScan::note(int address, const Exchange &reply)
{
    const bool known = std::any_of(m_atRate.begin(), m_atRate.end(),
                                   [address](const ScanFind &f) { return f.address == address; });
    if (known)
        return;
    ScanFind find;
    find.baud = baud();
    find.address = address;
    find.ph = reply.reading(Reading::Quantity::Ph);
    find.replyMs = reply.latencyMs;
    m_atRate.append(find);
}

void BusScan::step(Outcome outcome, const Exchange *reply)
{
    const bool sound = outcome == Outcome::Sound && reply;
    switch (m_stage) {
    case Stage::AddressRead:
        if (sound)
            note(SensorProbe::repliedAddress(reply->bytes), *reply);
        // Unsound: several sensors answered at once, each is found by its own address.
        if (outcome == Outcome::Unsound || m_options.thorough)
            return beginSweep();
        return beginReadings();
    case Stage::Sweep:
        if (sound)
            note(m_address, *reply);
        if (++m_address > m_options.to)
            return beginReadings();
        return send(SensorProbe::measurementRead(quint8(m_address), SensorProbe::kSweepCount,
                                                 ReplyKind::Probe));
    case Stage::Reading: {
        ScanFind find = m_atRate[m_address];
        if (sound) {
            if (const auto ph = reply->reading(Reading::Quantity::Ph))
                find.ph = ph;
            find.temperature = reply->reading(Reading::Quantity::Temperature);
            find.replyMs = reply->latencyMs;
        }
        m_found.append(find);
        emit sensorFound(find);
        if (++m_address >= m_atRate.size()) {
            ++m_rateIndex;
            return beginRate();
        }
        return send(SensorProbe::measurementRead(quint8(m_atRate[m_address].address),
                                                 SensorProbe::kReadingCount, ReplyKind::Probe));
    }
    }
}

microseconds BusScan::timeLeft() const
{
    const int addresses = m_options.to - m_options.from + 1;
    microseconds left{0};
    // This rate: what its stage still has to send after the probe on its way.
    switch (m_stage) {
    case Stage::AddressRead:
        if (m_options.thorough)
            left += addresses * wait(SensorProbe::kSweepCount);
        break;
    case Stage::Sweep:
        left += (m_options.to - m_address) * wait(SensorProbe::kSweepCount);
        break;
    case Stage::Reading:
        left += (m_atRate.size() - m_address - 1) * wait(SensorProbe::kReadingCount);
        break;
    }
    // The rates after it: the address read, and the sweep when thorough.
    ScanOptions rest = m_options;
    rest.rates = m_options.rates.mid(m_rateIndex + 1);
    return left + emptyLineTime(rest);
}

void BusScan::reportProgress(std::optional<int> address)
{
    ScanProgress p;
    p.baud = baud();
    p.address = address;
    p.found = int(m_found.size() + m_atRate.size()) - (m_stage == Stage::Reading ? m_address : 0);
    const microseconds left = timeLeft();
    const double spent = double(m_spent.count());
    p.fraction = spent / std::max(1.0, spent + double(left.count()));
    p.left = std::chrono::ceil<std::chrono::milliseconds>(left);
    emit progressed(p);
}
