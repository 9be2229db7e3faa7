/*
 * Ties one line's health counters to its transport and settings: records flow from the transport
 * into the board, and the queries here read the board at the present moment.
 */
#include "features/health/linehealth.h"

#include "features/health/healthtext.h"
#include "features/health/porthealth.h"

#include <QSettings>

LineHealth::LineHealth(Transport &transport, const CommPort &port, QObject *parent)
    : QObject(parent), m_port(port)
{
    // A missing or unreadable setting gives 0, which leaves the board's own window in place.
    const qint64 s = QSettings().value(QStringLiteral("health/windowS"), 0).toLongLong();
    if (s > 0)
        m_board.setWindow(std::chrono::seconds(s));
    PortHealth::feed(transport, port, m_board, this);
}

SensorKey LineHealth::sensorAt(quint8 address) const
{
    return PortHealth::sensorAt(m_port, address);
}

Diagnosis LineHealth::diagnosis(const SensorKey &key) const
{
    // A sensor without counters is diagnosed from empty tallies, so callers get a Diagnosis either
    // way.
    const SensorHealth *health = m_board.find(key);
    if (!health)
        return diagnose(HealthTally(), HealthTally(), m_board.window(), {});
    return diagnose(*health, HealthBoard::nowNs(), PortHealth::lineFacts(m_port));
}

QString LineHealth::lastMinuteLine(const SensorKey &key) const
{
    const SensorHealth *health = m_board.find(key);
    if (!health)
        return {};
    const auto ratio = health->lastMinute(HealthBoard::nowNs()).soundRatio();
    if (!ratio)
        return {};
    return tr("最近 1 分钟正确率 %1").arg(HealthText::ratio(ratio));
}

void LineHealth::setWindow(std::chrono::seconds window)
{
    m_board.setWindow(window);
    // Read back from the board, so the window in force is stored, not the argument.
    QSettings().setValue(QStringLiteral("health/windowS"), qint64(m_board.window().count()));
}

void LineHealth::reset(const SensorKey &key)
{
    // Zeroed before the signal, so a directly connected listener already reads the new state.
    m_board.reset(key, HealthBoard::nowNs());
    emit wasReset(key);
}
