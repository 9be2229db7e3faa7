#include "modbus/receivehandler.h"

#include "modbus/hex.h"

void ReceiveHandler::registerDecoder(qint16 cmdType, Decoder decoder)
{
    m_decoders[cmdType] = std::move(decoder);
}

void ReceiveHandler::handle(int commEvent, const QByteArray &RecvBuf)
{
    // Every event counts, whatever its kind. RecvCount wraps like the 32-bit counter it is.
    m_state.RecvCount = qint32(quint32(m_state.RecvCount) + 1u);
    m_view.showEventCount(m_state.RecvCount);
    if (commEvent != kEvReceive)
        return;
    if (RecvBuf.isEmpty()) {
        // Nothing was buffered any more (already read or discarded): nothing to show.
        return;
    }
    m_view.showReplyDump(dumpText(RecvBuf));
    const auto it = m_decoders.find(m_state.CmdType);
    if (it != m_decoders.end() && it->second) {
        it->second(RecvBuf);
        ++m_decoded;
    }
    m_view.showIndicator(Indicator::Connected);
}
