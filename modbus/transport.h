#pragma once

#include "modbus/crc16.h"
#include "modbus/linkview.h"
#include "modbus/receivehandler.h"
#include "modbus/sendbuf.h"
#include "modbus/transaction.h"

#include <QObject>

#include <functional>
#include <optional>

class CommPort;

// A request of sequence A (measurement query, parameter reads): the port is tested first,
// and a closed port stops the request with a message.
struct RequestA {
    qint16 cmdType = ReplyKind::None;
    std::function<bool()> validate;         // shows its own message; false ends the command
    std::function<void()> beforePortTest;   // optional
    std::function<void(SendBuf &)> fill;    // bytes 0 to 5; a byte it cannot fill stays 0
    std::function<void()> afterEcho;        // optional
};

// A request of sequence B (parameter write, address read and change): built and echoed
// whatever the port, tested last; a closed port only shows red.
struct RequestB {
    qint16 cmdType = ReplyKind::None;
    std::function<bool()> validate;
    std::function<void(SendBuf &)> fill;
    std::optional<qint16> recvLength;       // set where the command gives one
};

// The window-level transport: transaction state, CRC register, the two send sequences and
// the receive handler on the window's serial port.
class Transport : public QObject {
    Q_OBJECT
public:
    static constexpr int kThresholdB = 6;
    static const QString kPortClosedMessage;

    Transport(CommPort &port, LinkView &view, QObject *parent = nullptr);

    TransactionState &state() { return m_state; }
    const TransactionState &state() const { return m_state; }
    CrcRegister &crc() { return m_crc; }
    ReceiveHandler &receiver() { return m_receiver; }
    CommPort &port() { return m_port; }

    void sequenceA(const RequestA &request);
    void sequenceB(const RequestB &request);

    // The OnComm handler: reads the port and hands the event to the receive handler.
    void onComm();

signals:
    void requestWritten(const SendBuf &frame);
    void eventHandled(int commEvent, const QByteArray &RecvBuf);

private:
    void preparePort();
    SendBuf buildFrame(const std::function<void(SendBuf &)> &fill);
    void write(const SendBuf &frame);

    CommPort &m_port;
    LinkView &m_view;
    TransactionState m_state;
    CrcRegister m_crc;
    ReceiveHandler m_receiver;
};
