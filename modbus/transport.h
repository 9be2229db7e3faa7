#pragma once

#include "modbus/crc16.h"
#include "modbus/exchange.h"
#include "modbus/lineport.h"
#include "modbus/linerules.h"
#include "modbus/linetransaction.h"
#include "modbus/reply.h"
#include "modbus/replykind.h"
#include "modbus/sendbuf.h"
#include "modbus/silencewatch.h"
#include "modbus/transactionresult.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

// One request for the line: what it asks, and who reads what comes of it.
struct LineRequest {
    // Given each frame judged as the request's reply, and the stray bytes that come after its
    // transaction until the next request, with their verdict; gives the readings the stream of
    // exchanges carries with a sound reply (none otherwise).
    using Reader = std::function<Readings(const SendBuf &request, const QByteArray &frame,
                                          const Verdict &verdict)>;

    qint16 cmdType = ReplyKind::Probe; // the kind its exchanges carry
    SendBuf frame{};                   // bytes 0 to 5; the transport seals it with the CRC
    Reader read;                       // none: nobody reads it but the stream
};

// The line client: one transaction at a time on a LinePort (a serial port, or a network port),
// each request's ending in its Reply.
//
// A transaction (LineTransaction) runs from the write to a sound reply, an exception or the
// deadline (the request and its longest reply on the line, an allowance for the sensor, the
// port's latency; a frame still coming then ends first, at the line's silence after it); the
// bytes that come meanwhile are judged as that request's, and its Reply finishes with the
// result. While no transaction runs, stray bytes are published once the line falls silent, a
// burst at a time, and given to the reader of the request before them (or the line's reader,
// before any).
//
//     Reply *reply = transport.send(request, Allowance{200ms, 2}, this); // once the line is free
//     Reply *now = transport.sendNow(request, allowance, this);          // at once, cutting short
//
// Every frame written and received is published in the stream of exchanges (exchanged()).
class Transport : public QObject {
    Q_OBJECT
public:
    explicit Transport(LinePort &port, QObject *parent = nullptr);
    ~Transport() override;

    LinePort &port() { return m_port; }

    // How replies are judged: line timing and the adapter's echo (auto: as the port is).
    void setLineTiming(LineSetting setting) { m_lineTiming = setting; }
    void setAdapterEcho(LineSetting setting) { m_adapterEcho = setting; }
    // The rules a transaction started now follows.
    LineRules lineRules() const;
    // The line's own rules for the window's requests too (phcal-cli): each waits for the one
    // before to end instead of cutting it short, and follows what every request of send()
    // follows: the port gathers an exception's 5 bytes before the first look, so a frame of a
    // fixed length ends at its length; after a request with no sound reply, on a port without
    // line timing, the line must stay silent for that request's allowance first (a reply then
    // is its, late); the adapter's echo is learned (see echoLearned()). Off: the window's
    // buttons send at once, as the window always did.
    void setDisciplined(bool on) { m_disciplined = on; }
    bool disciplined() const { return m_disciplined; }
    // What auto has learned of the adapter's echo since the port was opened (or its device or
    // rate changed): a read's echo, recognisable by its content, says the port echoes, a
    // read's sound reply without one says it does not; none while neither came. A write
    // needs both copies on an echoing port, as with on.
    std::optional<bool> echoLearned() const { return m_echoLearned; }
    // Who reads the stray bytes that come before any request was written.
    void setLineReader(LineRequest::Reader reader) { m_strayReader = std::move(reader); }

    // Written once the transaction on the line ends (at once when none runs), the port's input
    // discarded and its wake count armed for the reply; the reply belongs to owner. A closed
    // port, or one that refuses the bytes, finishes it as NotWritten.
    Reply *send(const LineRequest &request, Allowance allowance, QObject *owner);
    // Written at once, the port as the caller prepared it: the transaction on the line, if one
    // runs, is cut short first (its reply finishes before this one is written).
    Reply *sendNow(const LineRequest &request, Allowance allowance, QObject *owner);
    // Ends the transaction on the line now, if one runs: what it holds is judged as at its
    // deadline, and its reply finishes, cut short.
    void cutShort() { cutShort(false, false); }

    // A transaction runs.
    bool busy() const { return m_flight.has_value(); }
    // Bytes taken from the port and not yet published in a frame.
    int held() const;

signals:
    void requestWritten(const SendBuf &frame);
    // The stream of exchanges: every request written and every frame received, judged; a
    // transaction that ends without an answer adds its end mark (no bytes, verdict none).
    void exchanged(const Exchange &record);
    // The stream of results: every try's result as it ends, before its reply finishes (and
    // so before its owner sends the next), for the outputs that keep every query (the data
    // log, the trend). A late reply comes later in the stream of exchanges, with the request
    // it answers.
    void concluded(const TransactionResult &result);
    // The device or connection went away (recorded in the stream first); the replies it cuts
    // short finish after this.
    void lineLost(const QString &reason);

private:
    friend class Reply;
    // A request whose wait ended without an answer: its sound reply, coming later, is late.
    struct Unanswered {
        SendBuf request{};
        qint16 cmdType = 0;
        qint64 writtenNs = 0;
        std::chrono::milliseconds allowance{0};
        bool settled = false; // the line stayed silent that long after it
    };
    struct Flight {
        LineTransaction txn;
        Reply *reply = nullptr;
        LineRequest request;
        qint64 writtenNs = 0;
        std::optional<Unanswered> previous; // the request before, unanswered
        std::optional<Exchange> lastFrame;
        qint64 writtenWallMs = 0;
        int writtenUtcOffsetS = 0;
        bool pastDeadline = false; // the deadline came while a frame was still coming
        qint64 lastBytesNs = 0;    // when the last bytes taken came
        bool echoed = false;       // the adapter's echo came
    };
    struct Queued {
        Reply *reply = nullptr;
        LineRequest request;
        bool replaceable = false; // a window's request: the next one replaces it
        bool echoRead = false;    // a write after the read that was to settle the echo
    };

    Exchange record(Exchange::Direction direction, QByteArray bytes, qint64 ns);
    Reply *makeReply(LineRequest &request, Allowance allowance, QObject *owner);
    // Starts the reply's try; false when the port refused the bytes.
    bool write(Reply &reply, LineRequest request);
    void startQueued();
    void startNext(Queued queued);
    // The port would not take the bytes: the reply ends now, as not written.
    void refuse(Reply &reply, const QString &echoUnknown = {});
    // A write whose confirmation the adapter's echo could pass for: auto has not learned
    // whether the port echoes.
    bool echoUnsettled(const SendBuf &request) const;
    // The harmless read to the write's sensor that settles it, sent first.
    Queued echoRead(const SendBuf &write, std::chrono::milliseconds allowance);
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
    void cutShort(bool lost, bool aborted);
    void finish(bool cutShort, bool lost, bool aborted = false);
    void publishStray();
    // On a port without line timing, after a request with no sound reply: wait for the line
    // to stay silent for its allowance before the next request.
    bool settleFirst();
    // A transaction's end teaches auto whether the port echoes.
    void learnEcho(const Flight &flight, const TransactionResult &result);

    LinePort &m_port;
    SilenceWatch m_silence;
    LineSetting m_lineTiming = LineSetting::Auto;
    LineSetting m_adapterEcho = LineSetting::Auto;
    std::optional<Flight> m_flight;
    std::deque<Queued> m_queued;
    std::vector<Reply *> m_live; // every reply not yet finished, to let go of when destroyed
    QString m_lostReason;        // why the port went away, for the replies it ends
    bool m_startQueued = false;
    QTimer m_deadline;
    QTimer m_settle;
    bool m_disciplined = false;
    std::optional<bool> m_echoLearned;
    // After the transaction: its request when it got no sound reply (a sound one later is
    // late), and who reads the stray bytes until the next.
    std::optional<Unanswered> m_unanswered;
    // Gives a late reply the request it answers, and its latency from that request's write.
    void belongsTo(Exchange &late, const Unanswered &unanswered) const;
    LineRequest::Reader m_strayReader;
    SendBuf m_lastRequest{};
    qint16 m_lastCmdType = ReplyKind::None;
    qint64 m_offsetCheckedMs = std::numeric_limits<qint64>::min() / 2;
    int m_utcOffsetS = 0; // the local clock's offset, looked up once a minute
};
