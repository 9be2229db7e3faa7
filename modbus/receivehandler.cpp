#include "modbus/receivehandler.h"

#include "modbus/hex.h"

void ReceiveHandler::registerDecoder(qint16 cmdType, Decoder decoder)
{
    m_decoders[cmdType] = std::move(decoder);
}

std::optional<ReceiveHandler::Received>
ReceiveHandler::handle(int commEvent, const QByteArray &RecvBuf, const Verdict &verdict)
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
    received.verdict = verdict;
    m_view.showVerdict(verdict);
    if (!verdict.sound()) {
        // Corrupt, foreign or stray bytes change no field; a request still waits in yellow.
        if (m_state.awaitedRequest)
            m_view.showIndicator(Indicator::Yellow);
        return received;
    }
    // The request the reply answers: the decoders read what it asked for.
    const SendBuf request = m_state.awaitedRequest.value_or(SendBuf{});
    const auto it = m_decoders.find(m_state.CmdType);
    if (it != m_decoders.end() && it->second) {
        it->second(request, RecvBuf, received.readings);
        ++m_decoded;
    }
    m_view.showIndicator(Indicator::Connected);
    return received;
}
