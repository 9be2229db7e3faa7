#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The line a transport talks over: a serial port, or a connection to a network gateway or
// device. It moves bytes and knows nothing of requests and replies.
//
// Both ways it carries Modbus RTU frames: address, PDU, CRC-16 (low byte first). A port whose
// own framing differs (Modbus TCP: an MBAP header with a transaction id and a length, no CRC)
// translates on both sides, so that every reply is judged alike: it wraps each frame written
// and hands each frame received on in RTU form, its CRC computed. A raw RTU stream (a serial
// line, RTU over TCP) passes the bytes as they come, and the transport finds the frames.
//
// Everything happens on the owner's thread; the signals come from the event loop, never from
// inside a call of the reader.
class LinePort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOpen() const = 0;
    // Queues the bytes for the line at once, in order: the reply's wait starts when this returns.
    // False when the port is closed or refused them.
    virtual bool writeFrame(const QByteArray &frame) = 0;
    // Why the last writeFrame() gave false, for the user ("the port is not open").
    virtual QString writeRefusal() const = 0;

    // Bytes received and not yet taken, in arrival order.
    virtual int available() const = 0;
    // Those bytes, left to be taken.
    virtual QByteArray peekReceived() = 0;
    // Those bytes, taken.
    virtual QByteArray takeReceived() = 0;
    // Drops every byte received and not yet taken.
    virtual void discardInput() = 0;

    // How many bytes the reader awaits: bytesArrived() comes once at least that many are
    // waiting, and again only after a take or a discard and that many gathered anew. 0: the
    // reader awaits nothing and no signal is due. The serial port asks the driver to wake it
    // only then (VMIN); a port that cannot, looks at every arrival. A port that takes whole
    // frames off its stream (Modbus TCP) raises it for each whole frame as well, even one
    // shorter than owed (an exception): nothing more of it is coming.
    virtual void setBytesOwed(int count) = 0;

    // The rate on the line in baud, which paces its bytes (10 bits a byte); none for a network
    // port, whose bytes come as the network delivers them.
    virtual std::optional<qint32> lineRate() const = 0;
    // Whether bytes cross a real line at that rate, so a reply cannot be complete sooner than
    // its bytes take (a UART); false for pseudo-terminals and network ports.
    virtual bool hasLineTiming() const = 0;
    // Whether the port itself pairs each reply with its request (Modbus TCP's transaction id),
    // so that no reply is ever taken for another request's.
    virtual bool pairsReplies() const { return false; }
    // Added to every wait on this port: what a USB adapter holds bytes back (its latency
    // timer), a network's allowance.
    virtual std::chrono::microseconds addedLatency() const = 0;
    // The port for messages: "COM4 (/dev/ttyUSB0)".
    virtual QString description() const = 0;

    // Why a network port did not hand on a frame that came.
    enum class Refusal {
        ProtocolId,       // a Modbus TCP header with a protocol id other than 0
        Length,           // a Modbus TCP length the frame does not have
        OtherTransaction, // the reply to another request: an earlier one's, late, or a second
    };
    // What happened to a network port's connection.
    enum class Link { Connected, Reconnected, ClosedByPeer, Lost };

signals:
    // At least the owed bytes are waiting (see setBytesOwed).
    void bytesArrived();
    // The device or connection went away; the port is closed now. reason says what happened,
    // for the user ("device unplugged", "connection reset by the gateway").
    void lost(const QString &reason);

    // A network port's own events, for the stream of exchanges: a frame refused before it
    // could be judged as a reply (bytes as they came), and the connection's ups and downs
    // (reason: why it went down).
    void refused(const QByteArray &bytes, LinePort::Refusal why);
    void linkChanged(LinePort::Link link, const QString &reason);
    // The port was opened, or its device or rate changed: what was learned of the line (an
    // adapter's echo) may not hold any more.
    void lineChanged();
    // The connection broke while the port stays open (it reconnects at the next write): what
    // came of a reply is all that will come of it.
    void interrupted(const QString &reason);
};
