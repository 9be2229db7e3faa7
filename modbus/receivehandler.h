#pragma once

#include "modbus/exchange.h"
#include "modbus/linkview.h"
#include "modbus/transactionstate.h"
#include "modbus/verdict.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <optional>

// The OnComm handler, fed with the event code, the bytes of a frame and their verdict (the
// transaction's): counts every event, shows the bytes of a receive event and their verdict, and
// hands a sound reply to the decoder registered for CmdType. It holds no port and no timer, so
// it is tested and fuzzed without either.
class ReceiveHandler {
public:
    // Shows its results in the window's fields and gives each as a reading; request is the
    // request the reply answers.
    using Decoder =
        std::function<void(const SendBuf &request, const QByteArray &RecvBuf, Readings &readings)>;
    static constexpr int kEvReceive = 2;

    struct Received {
        Verdict verdict;
        Readings readings; // what the decoder gave; empty unless sound
    };

    ReceiveHandler(TransactionState &state, LinkView &view) : m_state(state), m_view(view) {}

    void registerDecoder(qint16 cmdType, Decoder decoder);

    // commEvent is the port's CommEvent; RecvBuf the frame of a receive event. Gives what a
    // receive event that held bytes did; nothing for any other event. A request still awaits
    // its reply while TransactionState::awaitedRequest is set.
    std::optional<Received> handle(int commEvent, const QByteArray &RecvBuf,
                                   const Verdict &verdict = Verdict{VerdictKind::Unexpected});

    // Sound replies decoded so far.
    quint64 decoded() const { return m_decoded; }

private:
    TransactionState &m_state;
    LinkView &m_view;
    std::map<qint16, Decoder> m_decoders;
    quint64 m_decoded = 0;
};
