#pragma once

#include "modbus/linkview.h"
#include "modbus/transaction.h"

#include <QByteArray>

#include <functional>
#include <map>

// The OnComm handler, fed with the event code and the bytes read: counts every event,
// shows and dispatches receive events to the decoder registered for CmdType. It holds no
// port and no timer, so it is tested and fuzzed without either.
class ReceiveHandler {
public:
    using Decoder = std::function<void(const QByteArray &RecvBuf)>;
    static constexpr int kEvReceive = 2;

    ReceiveHandler(TransactionState &state, LinkView &view) : m_state(state), m_view(view) {}

    void registerDecoder(qint16 cmdType, Decoder decoder);

    // commEvent is the port's CommEvent; RecvBuf what Input gave for a receive event.
    void handle(int commEvent, const QByteArray &RecvBuf);

    quint64 decoded() const { return m_decoded; }

private:
    TransactionState &m_state;
    LinkView &m_view;
    std::map<qint16, Decoder> m_decoders;
    quint64 m_decoded = 0;
};
