#include "modbus/receivehandler.h"

#include "modbus/hex.h"

void ReceiveHandler::registerDecoder(qint16 cmdType, Decoder decoder)
{
    m_decoders[cmdType] = std::move(decoder);
}

std::optional<ReceiveHandler::Received> ReceiveHandler::handle(int commEvent,
                                                               const QByteArray &RecvBuf)
{
    // Every event counts, whatever its kind. RecvCount wraps like the 32-bit counter it is.
    m_state.RecvCount = qint32(quint32(m_state.RecvCount) + 1u);
    m_view.showEventCount(m_state.RecvCount);
    if (commEvent != kEvReceive)
        return std::nullopt;
    if (RecvBuf.isEmpty()) {
        // Nothing was buffered any more (already read or discarded): nothing to show.
        return std::nullopt;
    }
    m_view.showReplyDump(dumpText(RecvBuf));
    Received received;
    const bool awaited = m_state.awaitedRequest.has_value();
    if (awaited)
        received.verdict = judgeReply(*m_state.awaitedRequest, RecvBuf);
    m_view.showVerdict(received.verdict);
    if (!received.verdict.sound()) {
        // Corrupt, foreign or stray bytes change no field; a request still waits in yellow.
        if (received.verdict.kind == VerdictKind::Exception)
            m_state.awaitedRequest.reset();
        if (awaited)
            m_view.showIndicator(Indicator::Yellow);
        return received;
    }
    // Taken: anything after it is no longer this request's reply.
    const SendBuf request = *m_state.awaitedRequest;
    m_state.awaitedRequest.reset();
    const auto it = m_decoders.find(m_state.CmdType);
    if (it != m_decoders.end() && it->second) {
        it->second(request, RecvBuf, received.readings);
        ++m_decoded;
    }
    m_view.showIndicator(Indicator::Connected);
    return received;
}
