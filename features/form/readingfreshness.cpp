#include "features/form/readingfreshness.h"

#include "modbus/requestcycle.h"
#include "modbus/transactionresult.h"
#include "modbus/transactionstate.h"

#include <QDateTime>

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
        m_reason = reason;
        set(Stale::PortGone);
    });
}

void ReadingFreshness::onEnded(const TransactionResult &result)
{
    if (result.sound()) {
        m_lastSoundMs = result.reply.wallMs;
        set(Stale::No);
        emit changed(); // a new time, even when it was current already
        return;
    }
    set(Stale::NoReply);
}

void ReadingFreshness::set(Stale stale)
{
    if (stale == m_stale)
        return;
    m_stale = stale;
    emit changed();
}

QString ReadingFreshness::describe() const
{
    const QString since =
        m_lastSoundMs
            ? QDateTime::fromMSecsSinceEpoch(*m_lastSoundMs).toString(QStringLiteral("HH:mm:ss"))
            : tr("无");
    switch (m_stale) {
    case Stale::No:
        return {};
    case Stale::NoReply:
        return tr("读数已过时：最近一次测量没有得到正常回复。最后一次正常回复：%1").arg(since);
    case Stale::PortGone:
        return tr("读数已过时：串口已断开（%1）。最后一次正常回复：%2").arg(m_reason, since);
    }
    return {};
}
