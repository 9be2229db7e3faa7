#pragma once

#include "modbus/crc16.h"
#include "modbus/exchange.h"
#include "modbus/linkview.h"
#include "modbus/receivehandler.h"
#include "modbus/sendbuf.h"
#include "modbus/transaction.h"

#include <QObject>

#include <optional>

class CommPort;

// A request as its command built it, once, from the window's fields.
struct Request {
    qint16 cmdType = ReplyKind::None;
    SendBuf frame{};                  // bytes 0 to 5; the transport seals it with the CRC
    std::optional<qint16> recvLength; // echo-first requests: set where the command gives one
};

// The window-level transport: transaction state, CRC register, the two send sequences and
// the receive handler on the window's serial port.
class Transport : public QObject {
    Q_OBJECT
public:
    // The threshold of an echo-first request that gives no reply length of its own.
    static constexpr int kEchoFirstThreshold = 6;

    Transport(CommPort &port, LinkView &view, QObject *parent = nullptr);

    TransactionState &state() { return m_state; }
    const TransactionState &state() const { return m_state; }
    ReceiveHandler &receiver() { return m_receiver; }

    // The reads (measurement query, parameter reads): the port is tested first, and a closed
    // port stops the request with a message. True when the port was open and the request
    // went out; nothing is built, armed or echoed otherwise.
    bool sendIfOpen(const Request &request);
    // The writes and the address read: armed and echoed whatever the port, tested last; a
    // closed port only shows red.
    void echoThenSendIfOpen(const Request &request);

    // The OnComm handler: reads the port and hands the event to the receive handler.
    void onComm();

signals:
    void requestWritten(const SendBuf &frame);
    void eventHandled(int commEvent, const QByteArray &RecvBuf);
    // The stream of exchanges: every request written and every reply received, judged.
    void exchanged(const Exchange &record);

private:
    void receive(int commEvent);
    // The line fell silent short of the threshold: an exception reply, or a write echo's CRC.
    void onLineSilent();
    Exchange record(Exchange::Direction direction, QByteArray bytes) const;
    void preparePort();
    SendBuf seal(SendBuf frame);
    void write(const SendBuf &frame);

    CommPort &m_port;
    LinkView &m_view;
    TransactionState m_state;
    CrcRegister m_crc;
    ReceiveHandler m_receiver;
    SendBuf m_lastRequest{};
    qint64 m_lastRequestNs = 0;
    bool m_echoCrcDue = false; // a write's echo came without its two CRC bytes
};
