#pragma once

#include "serial/commerror.h"
#include "serial/portnames.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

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
// Open is exclusive: besides QSerialPort's lock file (per path) and TIOCEXCL (which root
// passes), the device itself is locked with flock, so another name for the same device
// (a by-id link) or a program that locks with flock (picocom, pyserial) is refused too.
class CommPort : public QObject {
    Q_OBJECT
public:
    static constexpr int kEvReceive = 2;
    static constexpr int kEvDeviceLost = 1011;

    explicit CommPort(QObject *parent = nullptr);
    ~CommPort() override;

    void setPortNames(const PortNames &names) { m_names = names; }
    const PortNames &portNames() const { return m_names; }

    CommError setCommPort(int number);
    int commPort() const { return m_commPort; }
    // The device that CommPort maps to.
    QString deviceName() const;

    // "19200,N,8,1": rate, parity (N, E, O, M, S), data bits (5-8), stop bits (1, 1.5, 2).
    CommError setSettings(const QString &settings);
    QString settings() const { return m_settings; }
    qint32 baudRate() const { return m_baud; }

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

    // Watches the line until it falls silent with fewer bytes buffered than the threshold
    // (longer than 3.5 characters plus a margin for adapters, as Modbus RTU ends a frame), then
    // raises lineSilent once. Stops when the threshold is reached or, with nothing received,
    // after a second.
    void watchForSilence();
    // The bytes buffered now, left in the buffer.
    QByteArray peek();

signals:
    void OnComm();
    void lineSilent();

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void rearm();
    void queueCheck();
    void updateWakeCount();
    void setWakeCount(int wanted);
    // Bytes the driver holds that Qt has not read yet.
    int driverCount() const;
    void raise(int event);
    void checkSilence();
    bool lineHungUp() const;
    // Takes the device's flock on a descriptor of its own; DeviceBusy when someone holds it.
    CommError lockDevice(const QString &device);
    void closePort();

    QSerialPort m_serial;
    PortNames m_names = PortNames::fromEnvironment();
    QString m_settings = QStringLiteral("9600,N,8,1");
    qint32 m_baud = 9600;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    int m_commPort = 1;
    int m_rThreshold = 0;
    int m_inputMode = 0;
    int m_inputLen = 0;
    int m_sThreshold = 0;
    int m_commEvent = 0;
    bool m_armed = true;
    bool m_checkQueued = false;
    int m_lockFd = -1;
    // The VMIN the descriptor is known to have; -1 when unknown.
    int m_wakeCount = -1;
    CommError m_lastOpenError = CommError::None;
    QTimer m_silenceTimer;
    int m_silenceCount = -1; // bytes buffered at the last look
    int m_silenceGapMs = 0;  // the silence that ends a frame at this rate
    int m_silenceIdleMs = 0; // looked for so long with nothing received
};
