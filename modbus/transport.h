#pragma once

#include "modbus/crc16.h"
#include "modbus/exchange.h"
#include "modbus/lineport.h"
#include "modbus/linerules.h"
#include "modbus/linetransaction.h"
#include "modbus/linkview.h"
#include "modbus/receivehandler.h"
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
// the bytes that come are judged as that request's; its end is published
// once, as ended(). A request of the window's buttons goes at once, as the window always did:
// the transaction on the line ends there (cut short). A probe waits until the line is free.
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

    TransactionState &state() { return m_state; }
    const TransactionState &state() const { return m_state; }
    ReceiveHandler &receiver() { return m_receiver; }
    LinePort &port() { return m_port; }

    // How replies are judged: line timing and the adapter's echo (auto: as the port is).
    void setLineTiming(LineSetting setting) { m_lineTiming = setting; }
    void setAdapterEcho(LineSetting setting) { m_adapterEcho = setting; }
    // The rules a transaction started now follows.
    LineRules lineRules() const;
    // The allowance of the window's requests.
    void setAllowance(std::chrono::milliseconds allowance) { m_allowance = allowance; }
    std::chrono::milliseconds allowance() const { return m_allowance; }

    // The reads (measurement query, parameter reads): the port is tested first, and a closed
    // port stops the request with a message. True when the port was open and the request
    // went out; nothing is built, armed or echoed otherwise.
    bool sendIfOpen(const Request &request);
    // The writes and the address read: armed and echoed whatever the port, tested last; a
    // closed port only shows red.
    void echoThenSendIfOpen(const Request &request);

    // A probe, waited on no longer than allowance beyond the line's time: written once the
    // transaction on the line ends (at once when none runs). False when the port is closed.
    // Its transaction's frames are published in the stream; neither the window's fields nor
    // its counters see them, nor the stray bytes after it.
    bool sendProbe(const Probe &probe, std::chrono::milliseconds allowance);
    // Drops the probes waiting and ends the probe's transaction on the line, if one runs.
    void cancelProbes();

    // A transaction runs.
    bool busy() const { return m_flight.has_value(); }
    // Bytes taken from the port and not yet published in a frame.
    int held() const;

signals:
    void requestWritten(const SendBuf &frame);
    // A receive event of the window: the frame it showed (or the device lost, no bytes).
    void eventHandled(int commEvent, const QByteArray &RecvBuf);
    // The stream of exchanges: every request written and every frame received, judged; a
    // transaction that ends without an answer adds its end mark (no bytes, verdict none).
    void exchanged(const Exchange &record);
    // A transaction ended, after every exchange it published: the one result of its request.
    void ended(const TransactionResult &result);

private:
    struct Flight {
        LineTransaction txn;
        std::optional<Probe> probe; // none: a request of the window
        qint16 cmdType = 0;
        qint64 writtenNs = 0;
        std::optional<Exchange> lastFrame;
        bool pastDeadline = false; // the deadline came while a frame was still coming
    };
    struct Queued {
        Probe probe;
        std::chrono::milliseconds allowance;
    };

    Exchange record(Exchange::Direction direction, QByteArray bytes, qint64 ns);
    void preparePort();
    // The bytes the port is to gather before the receive event.
    void owe(int count);
    SendBuf seal(SendBuf frame);
    // Starts the transaction; false when the port refused the bytes.
    bool write(const SendBuf &frame, qint16 cmdType, std::optional<Probe> probe,
               std::chrono::milliseconds allowance);
    void startProbe(const Queued &queued);
    void startQueued();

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
    void cutShort(bool lost = false);
    void finish(bool cutShort, bool lost);
    void publishStray();

    LinePort &m_port;
    LinkView &m_view;
    SilenceWatch m_silence;
    TransactionState m_state;
    CrcRegister m_crc;
    ReceiveHandler m_receiver;
    LineSetting m_lineTiming = LineSetting::Auto;
    LineSetting m_adapterEcho = LineSetting::Auto;
    std::chrono::milliseconds m_allowance = kDefaultAllowance;
    std::optional<Flight> m_flight;
    std::deque<Queued> m_queued;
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
