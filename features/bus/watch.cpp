#include "features/bus/watch.h"

#include "features/bus/sensorprobe.h"
#include "serial/commport.h"

#include <algorithm>

Watch::Watch(Transport &transport, CommPort &port, QObject *parent)
    : QObject(parent), m_transport(transport), m_port(port)
{
    m_rounds.setTimerType(Qt::PreciseTimer);
    m_rounds.setInterval(m_period);
    connect(&m_rounds, &QTimer::timeout, this, &Watch::beginRound);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &Watch::onDeadline);
    connect(&m_transport, &Transport::probeAnswered, this, &Watch::onAnswered);
}

int Watch::rowOf(int address) const
{
    for (int i = 0; i < m_sensors.size(); ++i)
        if (m_sensors[i].address == address)
            return i;
    return -1;
}

int Watch::add(int address, int baud)
{
    if (const int row = rowOf(address); row >= 0) {
        m_sensors[row].baud = baud;
        emit sensorUpdated(row);
        return row;
    }
    WatchedSensor s;
    s.address = address;
    s.baud = baud;
    if (m_tagLookup)
        s.tag = m_tagLookup(address);
    m_sensors.append(s);
    emit sensorsChanged();
    return int(m_sensors.size() - 1);
}

void Watch::remove(int address)
{
    const auto it =
        std::find_if(m_sensors.begin(), m_sensors.end(),
                     [address](const WatchedSensor &s) { return s.address == address; });
    if (it == m_sensors.end())
        return;
    m_sensors.erase(it);
    // A read of it on its way is still waited out; the round passes it over.
    emit sensorsChanged();
    if (m_sensors.isEmpty())
        stop();
}

void Watch::setTagLookup(TagLookup lookup)
{
    m_tagLookup = std::move(lookup);
    for (int i = 0; i < m_sensors.size(); ++i) {
        m_sensors[i].tag = m_tagLookup ? m_tagLookup(m_sensors[i].address) : QString();
        emit sensorUpdated(i);
    }
}

void Watch::setPeriod(std::chrono::milliseconds period)
{
    m_period = std::max(period, kShortestPeriod);
    m_rounds.setInterval(m_period);
}

bool Watch::start()
{
    if (m_running)
        return true;
    if (m_sensors.isEmpty() || !m_port.portOpen())
        return false;
    m_running = true;
    emit started();
    if (!m_suspended) {
        m_rounds.start();
        beginRound();
    }
    return true;
}

void Watch::stop()
{
    if (!m_running)
        return;
    m_rounds.stop();
    endRound();
    m_running = false;
    emit stopped();
}

void Watch::suspend()
{
    if (m_suspended)
        return;
    m_suspended = true;
    m_rounds.stop();
    endRound();
    emit suspendedChanged();
}

void Watch::resume()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    emit suspendedChanged();
    if (m_running) {
        m_rounds.start();
        beginRound();
    }
}

void Watch::beginRound()
{
    // A round longer than the period: the next one starts when it ends, none is stacked.
    if (m_inRound || !m_running || m_suspended || m_sensors.isEmpty())
        return;
    m_inRound = true;
    ++m_round;
    m_roundAddresses.clear();
    for (const WatchedSensor &s : std::as_const(m_sensors))
        m_roundAddresses.append(s.address);
    m_next = 0;
    m_roundSettings = m_port.settings();
    emit roundStarting();
    readNext();
}

void Watch::readNext()
{
    if (!m_inRound)
        return;
    // A sensor removed during the round is passed over.
    while (m_next < m_roundAddresses.size() && rowOf(m_roundAddresses[m_next]) < 0)
        ++m_next;
    if (m_next >= m_roundAddresses.size())
        return endRound();
    const WatchedSensor &s = m_sensors[rowOf(m_roundAddresses[m_next])];
    const QString settings = QString::number(s.baud) + QStringLiteral(",N,8,1");
    const bool rateSet =
        m_port.baudRate() == s.baud || m_port.setSettings(settings) == CommError::None;
    const Probe probe = SensorProbe::measurementRead(quint8(s.address), SensorProbe::kReadingCount,
                                                     ReplyKind::Measurement);
    if (!rateSet || !m_transport.sendProbe(probe)) {
        // Refused by the port, or the port is closed: a failed read, and on to the next.
        endRead(nullptr);
        return;
    }
    m_waiting = true;
    const auto line = SensorProbe::lineWait(probe.frame, s.baud, m_allowance);
    m_deadline.start(int(std::chrono::ceil<std::chrono::milliseconds>(line).count()));
}

void Watch::onAnswered(const Exchange &reply)
{
    if (!m_waiting || reply.request[0] != m_roundAddresses.value(m_next) ||
        reply.request[1] != SensorProbe::kReadHolding || !reply.verdict)
        return;
    const bool sound = reply.verdict->sound();
    // Corrupt or cut short: the rest may still be on the line, so the wait runs out.
    if (!sound && reply.verdict->kind != VerdictKind::Exception)
        return;
    m_waiting = false;
    m_deadline.stop();
    const Exchange taken = reply;
    // The next read goes from the event loop, not from inside the port's receive event.
    QTimer::singleShot(0, this, [this, taken, sound, round = m_round] {
        if (m_inRound && round == m_round)
            endRead(sound ? &taken : nullptr);
    });
}

void Watch::onDeadline()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_transport.abandonProbe();
    endRead(nullptr);
}

void Watch::endRead(const Exchange *sound)
{
    if (const int row = rowOf(m_roundAddresses.value(m_next, -1)); row >= 0) {
        WatchedSensor &s = m_sensors[row];
        if (sound) {
            ++s.replies;
            if (const auto ph = sound->reading(Reading::Quantity::Ph))
                s.ph = ph;
            if (const auto temperature = sound->reading(Reading::Quantity::Temperature))
                s.temperature = temperature;
            s.lastSound = QDateTime::fromMSecsSinceEpoch(sound->wallMs);
            s.replyMs = sound->latencyMs;
        } else {
            ++s.failures;
        }
        emit sensorUpdated(row);
    }
    ++m_next;
    readNext();
}

void Watch::endRound()
{
    m_deadline.stop();
    if (m_waiting)
        m_transport.abandonProbe();
    m_waiting = false;
    if (!m_inRound)
        return;
    m_inRound = false;
    if (m_port.settings() != m_roundSettings)
        m_port.setSettings(m_roundSettings);
}
