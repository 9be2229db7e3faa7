#pragma once

#include "modbus/crc16.h"
#include "modbus/exchange.h"
#include "modbus/lineport.h"
#include "modbus/linerules.h"
#include "modbus/linetransaction.h"
#include "modbus/linkview.h"
#include "modbus/receivehandler.h"
#include "modbus/reply.h"
#include "modbus/sendbuf.h"
#include "modbus/silencewatch.h"
#include "modbus/transaction.h"
#include "modbus/transactionresult.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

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
//
// One transaction at a time (LineTransaction): from the write to a sound reply, an exception or
// the deadline (the request and its longest reply on the line, an allowance for the sensor,
// the port's latency; a frame still coming then ends first, at the line's silence after it),
// the bytes that come are judged as that request's, and its Reply finishes with the result.
// A request of the window's buttons goes at once, as the window always did: the transaction on
// the line ends there (cut short). Any other request (send()) waits until the line is free.
// While no transaction runs, stray bytes are published once the line falls silent, a burst
// at a time.
class Transport : public QObject {
    Q_OBJECT
public:
    // The threshold of an echo-first request that gives no reply length of its own.
    static constexpr int kEchoFirstThreshold = 6;
    // The window's requests: the sensor's time to answer, beyond the line's.
    static constexpr std::chrono::milliseconds kDefaultAllowance{1000};

    Transport(LinePort &port, LinkView &view, QObject *parent = nullptr);
    ~Transport() override;

    TransactionState &state() { return m_state; }
    const TransactionState &state() const { return m_state; }
    ReceiveHandler &receiver() { return m_receiver; }
    LinePort &port() { return m_port; }

    // How replies are judged: line timing and the adapter's echo (auto: as the port is).
    void setLineTiming(LineSetting setting) { m_lineTiming = setting; }
    void setAdapterEcho(LineSetting setting) { m_adapterEcho = setting; }
    // The rules a transaction started now follows.
    LineRules lineRules() const;
    // What the window's own requests are allowed when their click gives nothing else (the
    // window's 应答余量).
    void setAllowance(std::chrono::milliseconds allowance) { m_allowance.time = allowance; }
    Allowance allowance() const { return m_allowance; }

    // The reads (measurement query, parameter reads): the port is tested first, and a closed
    // port stops the request with a message. The reply of the request written (NotWritten when
    // the port refused the bytes); none when the port was closed: nothing is built, armed or
    // echoed then.
    Reply *sendIfOpen(const Request &request, std::optional<Allowance> allowance = {});
    // The writes and the address read: armed and echoed whatever the port, tested last; a
    // closed port only shows red (and gives no reply).
    Reply *echoThenSendIfOpen(const Request &request, std::optional<Allowance> allowance = {});

    // A request of a feature that drives the line on its own, written once the transaction on
    // the line ends (at once when none runs); its reply belongs to owner. A closed port, or one
    // that refuses the bytes, finishes it as NotWritten. Its transaction's frames are published
    // in the stream; neither the window's fields nor its counters see them, nor the stray bytes
    // after it.
    Reply *send(const Probe &probe, Allowance allowance, QObject *owner);

    // A transaction runs.
    bool busy() const { return m_flight.has_value(); }
    // Bytes taken from the port and not yet published in a frame.
    int held() const;

signals:
    void requestWritten(const SendBuf &frame);
    // A request of the window's buttons was written, or refused by the port: its reply, owned
    // by the transport until it finished and the event loop ran.
    void windowReplySent(Reply *reply);
    // A receive event of the window: the frame it showed (or the device lost, no bytes).
    void eventHandled(int commEvent, const QByteArray &RecvBuf);
    // The stream of exchanges: every request written and every frame received, judged; a
    // transaction that ends without an answer adds its end mark (no bytes, verdict none).
    void exchanged(const Exchange &record);

private:
    friend class Reply;
    struct Flight {
        LineTransaction txn;
        Reply *reply = nullptr;
        std::optional<Probe> probe; // none: a request of the window
        qint16 cmdType = 0;
        qint64 writtenNs = 0;
        std::optional<Exchange> lastFrame;
        bool pastDeadline = false; // the deadline came while a frame was still coming
    };
    struct Queued {
        Reply *reply = nullptr;
        std::optional<Probe> probe; // none: a window's request tried again
    };

    Exchange record(Exchange::Direction direction, QByteArray bytes, qint64 ns);
    void preparePort();
    // The bytes the port is to gather before the receive event.
    void owe(int count);
    SendBuf seal(SendBuf frame);
    // Starts the reply's try; false when the port refused the bytes.
    bool write(Reply &reply, std::optional<Probe> probe);
    // A window's request: its reply, written at once.
    Reply *sendWindow(const SendBuf &sealed, qint16 cmdType, std::optional<Allowance> allowance);
    void startQueued();
    void startProbe(Queued queued);
    // The port would not take the bytes: the reply ends now, as not written.
    void refuse(Reply &reply, bool probe);
    // A reply given up or gone: off the queue, or its transaction ended now.
    void drop(Reply &reply);

    void onBytesArrived();
    void onSilent();
    void onDeadline();
    void onLost(const QString &reason);
    void onRefused(const QByteArray &bytes, LinePort::Refusal why);
    void onLinkChanged(LinePort::Link link, const QString &reason);
    // The transaction's look at what came.
    void look(LineTransaction::Look why);
    void publish(const LineTransaction::Piece &piece, qint64 ns);
    // Ends the transaction on the line now: what it holds is judged as at its deadline.
    void cutShort(bool lost = false, bool aborted = false);
    void finish(bool cutShort, bool lost, bool aborted = false);
    void publishStray();

    LinePort &m_port;
    LinkView &m_view;
    SilenceWatch m_silence;
    TransactionState m_state;
    CrcRegister m_crc;
    ReceiveHandler m_receiver;
    LineSetting m_lineTiming = LineSetting::Auto;
    LineSetting m_adapterEcho = LineSetting::Auto;
    Allowance m_allowance{kDefaultAllowance, 0};
    std::optional<Flight> m_flight;
    std::deque<Queued> m_queued;
    std::vector<Reply *> m_live; // every reply not yet finished, to let go of when destroyed
    QString m_lostReason;        // why the port went away, for the replies it ends
    bool m_startQueued = false;
    QTimer m_deadline;
    // After the transaction: its request when it got no sound reply (a sound one later is
    // late), and whether stray bytes are the window's (none after a probe).
    std::optional<SendBuf> m_unanswered;
    bool m_strayToWindow = true;
    SendBuf m_lastRequest{};
    qint16 m_lastCmdType = ReplyKind::None;
    qint64 m_offsetCheckedMs = std::numeric_limits<qint64>::min() / 2;
    int m_utcOffsetS = 0; // the local clock's offset, looked up once a minute
};
