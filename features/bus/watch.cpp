#include "features/bus/watch.h"

#include "features/bus/sensorprobe.h"
#include "port/commport.h"

#include <algorithm>

Watch::Watch(Transport &transport, CommPort &port, QObject *parent)
    : QObject(parent), m_transport(transport), m_port(port)
{
    m_rounds.setTimerType(Qt::PreciseTimer);
    m_rounds.setInterval(roundTimer());
    connect(&m_rounds, &QTimer::timeout, this, &Watch::beginRound);
}

int Watch::rowOf(const SensorId &sensor) const
{
    for (int i = 0; i < m_sensors.size(); ++i)
        if (m_sensors[i].sensor == sensor)
            return i;
    return -1;
}

int Watch::add(const SensorId &sensor)
{
    if (const int row = rowOf(sensor); row >= 0)
        return row;
    WatchedSensor s;
    s.sensor = sensor;
    if (m_tagLookup)
        s.tag = m_tagLookup(sensor);
    m_sensors.append(s);
    emit sensorsChanged();
    return int(m_sensors.size() - 1);
}

bool Watch::onPort(const WatchedSensor &s) const
{
    return s.sensor.line.commPort == m_port.commPort();
}

void Watch::remove(const SensorId &sensor)
{
    const int row = rowOf(sensor);
    if (row < 0)
        return;
    m_sensors.removeAt(row);
    // A read of it on its way is still waited out; the round passes it over.
    emit sensorsChanged();
    if (m_sensors.isEmpty())
        stop();
}

void Watch::setTagLookup(TagLookup lookup)
{
    m_tagLookup = std::move(lookup);
    for (int i = 0; i < m_sensors.size(); ++i) {
        m_sensors[i].tag = m_tagLookup ? m_tagLookup(m_sensors[i].sensor) : QString();
        emit sensorUpdated(i);
    }
}

void Watch::setPeriod(std::chrono::milliseconds period)
{
    m_period = period == kAsFastAsTheLineAllows ? period : std::max(period, kShortestPeriod);
    m_rounds.setInterval(roundTimer());
}

std::chrono::milliseconds Watch::roundTimer() const
{
    // As fast as the line allows, the timer only begins a round when none could go on from the
    // last (no sensor on the port, the port refusing): it never spins.
    return m_period == kAsFastAsTheLineAllows ? kShortestPeriod : m_period;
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
    m_roundSensors.clear();
    for (const WatchedSensor &s : std::as_const(m_sensors))
        if (onPort(s))
            m_roundSensors.append(s.sensor);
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
    while (m_next < m_roundSensors.size() && rowOf(m_roundSensors[m_next]) < 0)
        ++m_next;
    if (m_next >= m_roundSensors.size()) {
        const bool read = !m_roundSensors.isEmpty();
        endRound();
        // The next round at once, from the event loop, once this one read something.
        if (read && m_period == kAsFastAsTheLineAllows)
            QTimer::singleShot(0, this, &Watch::beginRound);
        return;
    }
    const SensorId &s = m_roundSensors[m_next];
    const QString settings = QString::number(s.line.baud) + QStringLiteral(",N,8,1");
    const bool rateSet =
        m_port.baudRate() == s.line.baud || m_port.setSettings(settings) == CommError::None;
    const LineRequest probe =
        SensorProbe::measurementRead(s.address, SensorProbe::kReadingCount, ReplyKind::Measurement);
    if (!rateSet) {
        // Refused by the port: a failed read, and on to the next.
        endRead(nullptr);
        return;
    }
    // A closed port, or one that refuses the bytes, finishes it as not written: a failed read.
    m_reply = m_transport.send(probe, Allowance{m_allowance, 0}, this);
    connect(m_reply, &Reply::finished, this, &Watch::onFinished);
}

void Watch::onFinished()
{
    auto *reply = qobject_cast<Reply *>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply != m_reply)
        return; // given up with its round
    m_reply = nullptr;
    const TransactionResult result = reply->result();
    // The next read is queued at once: the transport writes it from the event loop, once the
    // transaction that ended has settled (a pass of the event loop a read, not two).
    if (m_inRound)
        endRead(result.sound() ? &result.reply : nullptr);
}

void Watch::endRead(const Exchange *sound)
{
    if (const int row = m_next < m_roundSensors.size() ? rowOf(m_roundSensors[m_next]) : -1;
        row >= 0) {
        WatchedSensor &s = m_sensors[row];
        if (sound) {
            ++s.replies;
            if (const auto ph = sound->reading(Reading::Quantity::Ph))
                s.ph = ph;
            if (const auto temperature = sound->reading(Reading::Quantity::Temperature))
                s.temperature = temperature;
            s.lastSound = QDateTime::fromMSecsSinceEpoch(sound->wallMs);
            s.replyMs = sound->latencyMs;
            s.stale = false;
        } else {
            ++s.failures;
            s.stale = true;
        }
        emit sensorUpdated(row);
    }
    ++m_next;
    readNext();
}

void Watch::endRound()
{
    // The read on its way is given up: it ends as aborted, its wait on the line with it.
    if (Reply *reply = std::exchange(m_reply, nullptr))
        reply->abort();
    if (!m_inRound)
        return;
    m_inRound = false;
    if (m_port.settings() != m_roundSettings)
        m_port.setSettings(m_roundSettings);
}
