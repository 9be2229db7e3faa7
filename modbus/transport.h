#pragma once

#include "modbus/crc16.h"
#include "modbus/exchange.h"
#include "modbus/linkview.h"
#include "modbus/receivehandler.h"
#include "modbus/sendbuf.h"
#include "modbus/silencewatch.h"
#include "modbus/transaction.h"

#include <QObject>

#include <functional>
#include <limits>
#include <optional>

class LinePort;

// A request as its command built it, once, from the window's fields.
struct Request {
    qint16 cmdType = ReplyKind::None;
    SendBuf frame{};                  // bytes 0 to 5; the transport seals it with the CRC
    std::optional<qint16> recvLength; // echo-first requests: set where the command gives one
};

// A request of a feature that drives the line on its own (the bus scan, the watch of several
// sensors): its reply is judged and published in the stream of exchanges, never shown in the
// window's fields nor run through the window's decoders.
struct Probe {
    qint16 cmdType = ReplyKind::Probe; // the kind its exchanges carry
    SendBuf frame{};                   // bytes 0 to 5; the transport seals it with the CRC
    // The readings of a sound reply, as the window's decoder would give them; none when empty.
    std::function<Readings(const SendBuf &request, const QByteArray &reply)> decode;
};

// The window-level transport: transaction state, CRC register, the two send sequences and
// the receive handler, on the window's line (its serial port, or a network port).
class Transport : public QObject {
    Q_OBJECT
public:
    // The threshold of an echo-first request that gives no reply length of its own.
    static constexpr int kEchoFirstThreshold = 6;

    Transport(LinePort &port, LinkView &view, QObject *parent = nullptr);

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

    // A probe: written when the port is open (false otherwise, and nothing is shown). Until the
    // window's next request, what comes on the line is judged against the probe and published,
    // and neither the window's fields nor its counters see it. A window request still awaiting
    // its reply is given up: a reply after the probe could not be told from the probe's.
    bool sendProbe(const Probe &probe);
    // The probe's wait is over: bytes that come later are published as unexpected.
    void abandonProbe() { m_probeAwaited = false; }

signals:
    void requestWritten(const SendBuf &frame);
    void eventHandled(int commEvent, const QByteArray &RecvBuf);
    // The stream of exchanges: every request written and every reply received, judged.
    void exchanged(const Exchange &record);
    // A reply judged against the awaited probe, sound or not, after its exchanged().
    void probeAnswered(const Exchange &reply);

private:
    void receive(int commEvent);
    void receiveProbeReply(const QByteArray &bytes);
    // The line fell silent short of the threshold: an exception reply, or a write echo's CRC.
    void onLineSilent();
    Exchange record(Exchange::Direction direction, QByteArray bytes);
    void preparePort();
    // The receive threshold: the bytes the port is to gather before the receive event.
    void owe(int count);
    SendBuf seal(SendBuf frame);
    // probe: the probe the frame is, none for a request of the window.
    void write(const SendBuf &frame, std::optional<Probe> probe = std::nullopt);

    LinePort &m_port;
    LinkView &m_view;
    SilenceWatch m_silence;
    int m_owed = 0;
    TransactionState m_state;
    CrcRegister m_crc;
    ReceiveHandler m_receiver;
    SendBuf m_lastRequest{};
    qint64 m_lastRequestNs = 0;
    bool m_echoCrcDue = false;    // a write's echo came without its two CRC bytes
    std::optional<Probe> m_probe; // the last request written was this probe
    bool m_probeAwaited = false;  // and its reply is still awaited
    qint64 m_offsetCheckedMs = std::numeric_limits<qint64>::min() / 2;
    int m_utcOffsetS = 0; // the local clock's offset, looked up once a minute
};
