#pragma once

#include "modbus/commevent.h"
#include "modbus/lineport.h"
#include "net/netport.h"
#include "serial/commerror.h"
#include "serial/devicelock.h"
#include "serial/portnames.h"
#include "serial/rs485.h"
#include "serial/wakecount.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <algorithm>
#include <functional>

// The window's serial port component (MSComm1): members set and read by the commands, and
// one event, OnComm. A member that fails returns its error; nothing throws.
//
// RThreshold n > 0 raises one OnComm with CommEvent 2 once n or more received bytes are
// buffered; it is raised again only after a read (Input) or a discard (InBufferCount 0) and
// n bytes gathered anew. Setting RThreshold alone does not re-arm it. InBufferCount and Input
// take in the bytes the driver still holds (an armed threshold asks the driver to wake us only
// once enough are there, not once per byte). A device that goes away (a USB adapter pulled,
// the far end of a pseudo-terminal closed) raises one OnComm with CommEvent kEvDeviceLost and
// closes the port.
//
// Open is exclusive (DeviceLock). As the transport's line (LinePort), the owed bytes are the
// receive threshold and bytesArrived() comes with the receive event.
//
// A port number mapped to a network device (rtu+tcp://, tcp://) opens a network port instead,
// as a device server's virtual COM driver does: every member then acts on the connection, the
// settings are kept but the rate is the device's own, and the network port's events are the
// port's.
class CommPort : public LinePort {
    Q_OBJECT
public:
    static constexpr int kEvReceive = CommEvent::kReceive;
    static constexpr int kEvDeviceLost = CommEvent::kDeviceLost;

    explicit CommPort(QObject *parent = nullptr);
    ~CommPort() override;

    void setPortNames(const PortNames &names) { m_names = names; }
    const PortNames &portNames() const { return m_names; }

    CommError setCommPort(int number);
    int commPort() const { return m_commPort; }
    // The device that CommPort maps to.
    QString deviceName() const;
    // Whether that device is on the network.
    bool mapsToNetwork() const;

    // "19200,N,8,1": rate, parity (N, E, O, M, S), data bits (5-8), stop bits (1, 1.5, 2).
    CommError setSettings(const QString &settings);
    QString settings() const { return m_settings; }
    qint32 baudRate() const { return m_baud; }

    // RS-485 direction control, set on the device at each open (and at once on an open port);
    // a device that refuses it (a pseudo-terminal, an adapter that switches by itself) still
    // opens, and rs485Refusal() says why until the next open.
    void setRs485(const Rs485Setting &setting);
    // Where the setting of each port is kept: asked at each open for the port opened.
    void setRs485Lookup(std::function<Rs485Setting(int commPort)> lookup)
    {
        m_rs485Lookup = std::move(lookup);
    }
    const Rs485Setting &rs485() const { return m_rs485; }
    Rs485Refusal rs485Refusal() const { return m_rs485Refusal; }

    bool portOpen() const;
    CommError setPortOpen(bool open);
    // Why the last open failed, for tooltips and the command-line tool.
    CommError lastOpenError() const { return m_lastOpenError; }

    CommError setInputMode(int mode);
    CommError setInputLen(int length);
    CommError setInBufferCount(int count);
    int inBufferCount() const;
    CommError setOutBufferCount(int count);
    CommError setSThreshold(int threshold);
    CommError setRThreshold(int threshold);
    int rThreshold() const { return m_rThreshold; }

    int commEvent() const { return m_commEvent; }
    // Every buffered byte, in arrival order. Empty when the port is closed.
    QByteArray input();
    CommError output(const QByteArray &bytes);

    // The port as the transport's line.
    bool isOpen() const override { return portOpen(); }
    bool writeFrame(const QByteArray &frame) override;
    QString writeRefusal() const override { return m_writeRefusal; }
    int available() const override { return inBufferCount(); }
    QByteArray peekReceived() override;
    QByteArray takeReceived() override { return read(0); }
    void discardInput() override { setInBufferCount(0); }
    void setBytesOwed(int count) override { setRThreshold(std::max(count, 0)); }
    std::optional<qint32> lineRate() const override;
    bool hasLineTiming() const override;
    bool pairsReplies() const override { return m_onNetwork && m_net.pairsReplies(); }
    std::chrono::microseconds addedLatency() const override;
    QString description() const override;

signals:
    void OnComm();

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void rearm();
    void queueCheck();
    void updateWakeCount();
    void setWakeCount(int wanted);
    // Bytes the driver holds that Qt has not read yet.
    int driverCount() const;
    // Every buffered byte, at most limit when limit > 0.
    QByteArray read(int limit);
    void raise(int event);
    bool lineHungUp() const;
    void closePort();
    void applyRs485Setting();

    QSerialPort m_serial;
    NetPort m_net;
    bool m_onNetwork = false; // the port opened the network device it maps to
    PortNames m_names = PortNames::fromEnvironment();
    QString m_settings = QStringLiteral("9600,N,8,1");
    qint32 m_baud = 9600;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    int m_commPort = 1;
    int m_rThreshold = 0;
    QString m_writeRefusal;
    int m_inputMode = 0;
    int m_inputLen = 0;
    int m_sThreshold = 0;
    int m_commEvent = 0;
    bool m_armed = true;
    bool m_checkQueued = false;
    DeviceLock m_lock;
    WakeCount m_wakeCount;
    CommError m_lastOpenError = CommError::None;
    std::chrono::microseconds m_latency{0};
    bool m_uart = false; // the open device is a UART (line timing)
    Rs485Setting m_rs485;
    std::function<Rs485Setting(int commPort)> m_rs485Lookup;
    Rs485Refusal m_rs485Refusal;
    bool m_rs485Set = false;      // the open device was given RS-485 mode
    qint32 m_lineChangedBaud = 0; // the rate lineChanged() last told of
};
