/*
 * Decides whether the readings shown are current and words the reason when they are not. Three
 * inputs are kept apart: m_stale from ended measurement requests and port loss, m_paused from
 * held-off polling, and m_old from a timer that a sound reply starts anew. stale() ranks them at
 * the time of the call and describe() turns the outcome into text. Until followPolling() is
 * called, only replies and port loss count.
 */
#include "features/form/readingfreshness.h"

#include "features/form/lineuse.h"
#include "features/form/polling.h"
#include "modbus/requestcycle.h"
#include "modbus/transactionresult.h"
#include "modbus/transactionstate.h"

#include <QDateTime>

#include <utility>

ReadingFreshness::ReadingFreshness(RequestCycle &cycle, LinePort &port, QObject *parent)
    : QObject(parent)
{
    // The window's own measurement queries only: the watch's and the scan's readings never
    // reach its boxes.
    connect(&cycle, &RequestCycle::sent, this, [this](Reply *reply) {
        if (reply->cmdType() == ReplyKind::Measurement)
            connect(reply, &Reply::finished, this, [this, reply] { onEnded(reply->result()); });
    });
    connect(&port, &LinePort::lost, this, [this](const QString &reason) {
        // Stored before set(), whose changed() may lead a listener straight to describe(), which
        // quotes the reason.
        m_reason = reason;
        set(Stale::PortGone);
    });
}

void ReadingFreshness::onEnded(const TransactionResult &result)
{
    if (result.sound()) {
        // The time and m_old are updated before set() for the same reason. A change from NoReply
        // emits changed() twice, here through set() and again below.
        m_lastSoundMs = result.reply.wallMs;
        m_old = false;
        armAge();
        set(Stale::No);
        emit changed(); // a new time, even when it was current already
        return;
    }
    set(Stale::NoReply);
}

void ReadingFreshness::followPolling(Polling &polling, const LineUse &use,
                                     const RequestCycle &cycle)
{
    m_polling = &polling;
    m_use = &use;
    m_cycle = &cycle;
    m_age.setSingleShot(true);
    connect(&m_age, &QTimer::timeout, this, [this] {
        if (m_polling->Timer2().isActive() && !m_old) {
            m_old = true;
            emit changed();
        }
    });
    connect(&polling, &Polling::heldOffChanged, this, [this](bool heldOff) {
        m_paused = heldOff;
        // This relies on Polling starting Timer2 before it reports the end of a hold: armAge()
        // does nothing while that timer is stopped, as it is when the operator's stop ended the
        // hold.
        if (!heldOff)
            armAge();
        emit changed();
    });
    // Another user takes the line from the one it waited for: named anew.
    connect(&use, &LineUse::changed, this, [this] {
        if (m_paused)
            emit changed();
    });
    connect(&polling, &Polling::stopped, this, [this] {
        m_age.stop();
        if (std::exchange(m_old, false))
            emit changed();
    });
    // The operator's 循环 starts the clock; 停止 ends the claim that a reading is due.
    connect(&polling, &Polling::ticked, this, [this] {
        // Only an idle clock is started. Restarting it on every tick would push the deadline on,
        // and unanswered polling would never become old.
        if (!m_age.isActive() && !m_old)
            armAge();
    });
}

void ReadingFreshness::armAge()
{
    if (!m_polling || !m_polling->Timer2().isActive())
        return;
    // With a 500 ms period and a 1000 ms allowance, the reading turns old 1500 ms after the last
    // start. m_cycle is set together with m_polling, so the check above covers both.
    m_age.start(m_polling->Timer2().interval() + int(m_cycle->allowance().time.count()));
}

void ReadingFreshness::set(Stale stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    emit changed();
}

ReadingFreshness::Stale ReadingFreshness::stale() const
{
    // The order is the priority: a lost port outranks a pause, and a pause outranks a failed
    // reply, which shows again once the hold ends.
    if (m_stale == Stale::PortGone)
        return m_stale;
    if (m_paused)
        return Stale::Paused;
    if (m_stale == Stale::NoReply)
        return m_stale;
    if (m_old && m_polling && m_polling->Timer2().isActive())
        return Stale::Old;
    return Stale::No;
}

QString ReadingFreshness::holder() const
{
    if (!m_use)
        return {};
    // Several users can hold the line at once; the first match in this order is named.
    if (m_use->holds(LineUse::User::Assistant))
        return tr("校准向导");
    if (m_use->holds(LineUse::User::Scan))
        return tr("总线扫描");
    if (m_use->holds(LineUse::User::Watch))
        return tr("多传感器监视");
    return {};
}

QString ReadingFreshness::describe() const
{
    const QString since =
        m_lastSoundMs
            ? QDateTime::fromMSecsSinceEpoch(*m_lastSoundMs).toString(QStringLiteral("HH:mm:ss"))
            : tr("无");
    switch (stale()) {
    case Stale::No:
        return {};
    case Stale::Paused:
        return tr("主窗口轮询已暂停：%1占用线路。最后一次正常回复：%2").arg(holder(), since);
    case Stale::Old:
        // m_polling is set here, since stale() gives Old only with a polling whose timer is
        // active.
        return tr("读数已过时：超过一个轮询周期（%1 ms）没有新的读数。最后一次正常回复：%2")
            .arg(m_polling->Timer2().interval())
            .arg(since);
    case Stale::NoReply:
        return tr("读数已过时：最近一次测量没有得到正常回复。最后一次正常回复：%1").arg(since);
    case Stale::PortGone:
        return tr("读数已过时：串口已断开（%1）。最后一次正常回复：%2").arg(m_reason, since);
    }
    return {};
}
