#include "modbus/reply.h"

#include "modbus/transport.h"

#include <algorithm>

Reply::Reply(Transport &transport, const SendBuf &sealed, qint16 cmdType, Allowance allowance,
             QObject *owner)
    : QObject(owner), m_transport(&transport), m_allowance(allowance)
{
    m_result.request = sealed;
    m_result.cmdType = cmdType;
    transport.m_live.push_back(this);
}

Reply::~Reply()
{
    // Its owner let go of it before it ended: its wait on the line ends with it.
    if (!m_finished)
        abort();
    forget();
}

void Reply::forget()
{
    if (!m_transport)
        return;
    auto &live = m_transport->m_live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    m_transport = nullptr;
}

void Reply::abort()
{
    if (m_finished)
        return;
    if (m_transport)
        m_transport->drop(*this);
    if (m_finished)
        return;
    // It waited for the line, or its transport is gone: it never went (again).
    TransactionResult result = m_result;
    result.outcome = TransactionResult::Outcome::Aborted;
    result.cutShort = true;
    finish(result);
}

void Reply::finish(TransactionResult result)
{
    if (m_finished)
        return;
    m_result = std::move(result);
    m_finished = true;
    forget();
    emit finished();
}

void Reply::finishLater(TransactionResult result)
{
    if (m_finished)
        return;
    m_result = std::move(result);
    m_finished = true;
    forget();
    QMetaObject::invokeMethod(this, &Reply::finished, Qt::QueuedConnection);
}
