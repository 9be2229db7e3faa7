#include "features/bus/busscan.h"

#include "features/bus/sensorprobe.h"
#include "port/commport.h"

#include <QTimer>

#include <algorithm>

using std::chrono::microseconds;

namespace {
QString lineSettings(int baud)
{
    return QString::number(baud) + QStringLiteral(",N,8,1");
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
    connect(&m_transport, &Transport::exchanged, this, [this](const Exchange &e) {
        if (m_running && e.verdict && e.verdict->kind == VerdictKind::Late)
            ++m_lateReplies;
    });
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
    // On a network port the rate is the device server's own: one pass, and every address
    // probed (a gateway may answer the address read for no sensor behind it, or for several
    // with one exception).
    if (!m_port.lineRate()) {
        m_options.rates = {m_port.baudRate()};
        m_options.thorough = true;
    }
    m_running = true;
    ++m_run;
    m_savedSettings = m_port.settings();
    m_found.clear();
    m_lateReplies = 0;
    m_unconfirmed = 0;
    m_otherAddresses.clear();
    m_probesEnded = 0;
    m_gatewayRefusals = 0;
    m_lastUnanswered = false;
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
    // The probe on its way is given up: it ends as aborted, its wait on the line with it.
    if (Reply *reply = std::exchange(m_reply, nullptr))
        reply->abort();
    m_running = false;
    // Whatever ended the scan; on a closed port the settings wait for its next open.
    m_port.setSettings(m_savedSettings);
    emit finished(end);
}

std::optional<quint8> BusScan::gatewayRefusedAll() const
{
    if (m_probesEnded == 0 || m_gatewayRefusals < m_probesEnded)
        return std::nullopt;
    return m_gatewayCode;
}

void BusScan::finishDone()
{
    if (!m_lastUnanswered)
        return finish(End::Done);
    // A reply later than its wait comes in the next probe's; after the last there is none,
    // so the scan listens twice as long once more, and such a reply is told as late.
    m_lastUnanswered = false;
    const auto linger = std::chrono::ceil<std::chrono::milliseconds>(2 * m_lastWait);
    QTimer::singleShot(linger, this, [this, run = m_run] {
        if (m_running && run == m_run)
            finish(End::Done);
    });
}

void BusScan::beginRate()
{
    if (m_rateIndex >= m_options.rates.size())
        return finishDone();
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
    return probeWait(frame);
}

microseconds BusScan::probeWait(const SendBuf &frame) const
{
    // No line behind a network port to time: the allowance and the network's.
    if (!m_port.lineRate())
        return m_options.allowance + m_port.addedLatency();
    return SensorProbe::lineWait(frame, baud(), m_options.allowance);
}

void BusScan::send(const LineRequest &probe)
{
    if (!m_port.portOpen())
        return finish(End::PortClosed);
    m_reply = m_transport.send(probe, Allowance{m_options.allowance, m_options.retries}, this);
    connect(m_reply, &Reply::finished, this, &BusScan::onFinished);
    m_lastWait = probeWait(probe.frame);
    m_spent += m_lastWait;
    reportProgress(m_stage == Stage::AddressRead ? std::nullopt
                                                 : std::optional<int>(probe.frame[0]));
}

void BusScan::onFinished()
{
    auto *reply = qobject_cast<Reply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply != m_reply)
        return; // given up with its scan
    m_reply = nullptr;
    const TransactionResult result = reply->result();
    if (result.lost || result.outcome == TransactionResult::Outcome::NotWritten)
        return finish(End::PortClosed);
    ++m_probesEnded;
    m_lastUnanswered = !result.sound();
    const std::optional<Verdict> verdict = result.reply.verdict;
    // A gateway's own exception: it is there, and the sensor behind it gave nothing.
    if (verdict && verdict->kind == VerdictKind::Exception &&
        isGatewayException(verdict->exceptionCode)) {
        ++m_gatewayRefusals;
        m_gatewayCode = verdict->exceptionCode;
    }
    // A reply from another address than the one probed (the address read is answered from
    // any).
    m_lastFromOther =
        verdict && verdict->kind == VerdictKind::Address && !result.reply.bytes.isEmpty();
    if (m_lastFromOther) {
        const OtherAddress other{result.request[0], quint8(result.reply.bytes[0])};
        if (!m_otherAddresses.contains(other))
            m_otherAddresses.append(other);
    }
    // An exception or corrupt frames: several sensors answering at once. The next probe goes
    // from the event loop, not from inside the port's receive event.
    Outcome outcome = Outcome::Silent;
    switch (result.outcome) {
    case TransactionResult::Outcome::Sound:
        outcome = Outcome::Sound;
        break;
    case TransactionResult::Outcome::Exception:
    case TransactionResult::Outcome::Unsound:
        outcome = Outcome::Unsound;
        break;
    case TransactionResult::Outcome::NoReply:
    case TransactionResult::Outcome::NotWritten:
    case TransactionResult::Outcome::Aborted:
        break;
    }
    const Exchange taken = result.reply;
    QTimer::singleShot(0, this, [this, taken, outcome, run = m_run] {
        if (m_running && run == m_run)
            step(outcome, outcome == Outcome::Sound ? &taken : nullptr);
    });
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
    find.wallMs = reply.wallMs;
    find.utcOffsetS = reply.utcOffsetS;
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
        // Listed only once it answered a second probe at this rate, soundly: a reply that
        // came late to another rate's probe cannot list one sensor at two rates.
        if (sound) {
            ScanFind find = m_atRate[m_address];
            if (const auto ph = reply->reading(Reading::Quantity::Ph))
                find.ph = ph;
            find.temperature = reply->reading(Reading::Quantity::Temperature);
            find.replyMs = reply->latencyMs;
            find.wallMs = reply->wallMs;
            find.utcOffsetS = reply->utcOffsetS;
            m_found.append(find);
            emit sensorFound(find);
        } else if (!m_lastFromOther) {
            ++m_unconfirmed; // named as another address's reply, not as one heard once
        }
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
