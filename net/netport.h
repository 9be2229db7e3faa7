#pragma once

#include "modbus/lineport.h"
#include "modbus/mbap.h"
#include "serial/commerror.h"
#include "serial/portdevice.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>

// A sensor line on the network, on one TCP connection: a serial device server in raw mode
// (rtu+tcp://: the RTU frames pass as they come) or a Modbus TCP gateway (tcp://: each frame
// written goes out behind an MBAP header with a transaction id of its own, and each reply is
// handed on in RTU form once its header proves sound and its transaction id is the one
// awaited, so a late reply is never another request's answer).
//
// Open connects, waiting at most the connect timeout. When the peer closes the connection the
// port stays open and reconnects once, at the next write; if that fails, it is lost. No line
// timing: bytes come as the network delivers them, and every wait gets the network allowance.
class NetPort : public LinePort {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    // What the network and the device's own line add to a reply: a gateway sends the request
    // on at the line's rate and waits for the whole reply (19 bytes and a request at 4800 baud
    // take 56 ms) before it answers.
    static constexpr std::chrono::milliseconds kNetworkAllowance{100};
    // The raw stream's bytes not yet taken are at most this many, the newest: what a serial
    // line's driver holds (the tty's 4 KiB buffer).
    static constexpr qsizetype kHeldAtMost = 4096;

    explicit NetPort(QObject *parent = nullptr);
    ~NetPort() override;

    // Connects to a network device; the error says why it could not (refused, no answer in
    // time, an unknown host).
    CommError open(const PortDevice &device);
    void close();
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }

    bool isOpen() const override { return m_open; }
    bool writeFrame(const QByteArray &frame) override;
    QString writeRefusal() const override { return m_writeRefusal; }
    int available() const override { return int(m_received.size()); }
    QByteArray peekReceived() override { return m_received; }
    QByteArray takeReceived() override;
    void discardInput() override;
    void setBytesOwed(int count) override;
    std::optional<qint32> lineRate() const override { return std::nullopt; }
    bool hasLineTiming() const override { return false; }
    bool pairsReplies() const override { return m_device.kind == PortDevice::Kind::ModbusTcp; }
    std::chrono::microseconds addedLatency() const override { return kNetworkAllowance; }
    QString description() const override { return m_device.text(); }

private:
    CommError connectNow();
    void onReadyRead();
    void onDisconnected();
    void takeFrames();
    void check();
    void queueCheck();
    void goLost(const QString &reason);

    QTcpSocket m_socket;
    PortDevice m_device;
    std::chrono::milliseconds m_connectTimeout = kConnectTimeout;
    bool m_open = false;
    QString m_writeRefusal;
    bool m_connected = false; // false while open: the peer closed, the next write reconnects
    QByteArray m_received;    // RTU bytes (or frames in RTU form) not yet taken
    MbapReader m_mbap{MbapReader::Side::Replies};
    quint16 m_lastTransaction = 0; // the transaction id of the last frame written
    bool m_awaiting = false;       // and its reply has not come
    int m_owed = 0;
    bool m_armed = true;
    bool m_checkQueued = false;
    bool m_frameDue = false; // a whole Modbus TCP frame came: nothing more of it will
};
