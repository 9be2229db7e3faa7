#pragma once

#include "modbus/crc16.h"
#include "modbus/linkview.h"
#include "modbus/receivehandler.h"
#include "modbus/reply.h"
#include "modbus/transactionstate.h"
#include "modbus/transport.h"

#include <QObject>

#include <chrono>
#include <optional>

class LinePort;

// A request as its command built it, once, from the window's fields.
struct Request {
    qint16 cmdType = ReplyKind::None;
    SendBuf frame{};                  // bytes 0 to 5; sealed with the CRC when sent
    std::optional<qint16> recvLength; // echo-first requests: set where the command gives one
};

// The window's request/reply cycle: its transaction state, its CRC register, the two send
// sequences of its request commands and its receive handler. It drives the serial port
// component's members as the window's commands always did (input discarded, receive
// threshold armed) and writes through the line client like any other user; what it shows,
// it shows through a LinkView on the window's fields.
//
// A request of the window goes at once, whatever runs on the line: the transaction there is
// cut short. Its reply is the cycle's until it finished; sent() hands it to whoever wants to
// follow it. Every frame judged as its reply, and the stray bytes after it, go through the
// receive handler, as do the bytes that come before any request.
class RequestCycle : public QObject {
    Q_OBJECT
public:
    // The threshold of an echo-first request that gives no reply length of its own.
    static constexpr int kEchoFirstThreshold = 6;
    // The window's requests: the sensor's time to answer, beyond the line's.
    static constexpr std::chrono::milliseconds kDefaultAllowance{1000};

    RequestCycle(Transport &line, LinePort &port, LinkView &view, QObject *parent = nullptr);

    TransactionState &state() { return m_state; }
    const TransactionState &state() const { return m_state; }
    ReceiveHandler &receiver() { return m_receiver; }

    // What the window's requests are allowed when their click gives nothing else (the
    // window's 应答余量).
    void setAllowance(std::chrono::milliseconds allowance) { m_allowance.time = allowance; }
    // How many times more such a request is written when it gets no sound reply in time.
    void setRetries(int retries) { m_allowance.retries = retries; }
    Allowance allowance() const { return m_allowance; }

    // The reads (measurement query, parameter reads): the port is tested first, and a closed
    // port stops the request with a message. The reply of the request written (NotWritten when
    // the port refused the bytes); none when the port was closed: nothing is built, armed or
    // echoed then.
    Reply *sendIfOpen(const Request &request, std::optional<Allowance> allowance = {});
    // The writes and the address read: armed and echoed whatever the port, tested last; a
    // closed port only shows red (and gives no reply).
    Reply *echoThenSendIfOpen(const Request &request, std::optional<Allowance> allowance = {});

signals:
    // A request of the window's buttons was written, or refused by the port: its reply, the
    // cycle's until it finished and the event loop ran.
    void sent(Reply *reply);
    // A receive event of the window: the frame it showed (or the device lost, no bytes).
    void eventHandled(int commEvent, const QByteArray &RecvBuf);

private:
    void preparePort();
    Reply *write(const SendBuf &frame, qint16 cmdType, std::optional<Allowance> allowance);
    // The receive handler on a frame of the line.
    Readings read(const QByteArray &RecvBuf, const Verdict &verdict);

    Transport &m_line;
    LinePort &m_port;
    LinkView &m_view;
    TransactionState m_state;
    CrcRegister m_crc;
    ReceiveHandler m_receiver;
    Allowance m_allowance{kDefaultAllowance, 0};
};
