#pragma once

#include "net/netport.h"
#include "serial/commerror.h"
#include "serial/devicelock.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <chrono>

// How a listener opens a serial line another master owns: it must drive nothing. Read only
// (no write can reach the line), RTS and DTR low (an RTS-switched RS-485 adapter would enable
// its driver; the system raises both when a tty opens, so they are lowered at once), no flow
// control (which would drive RTS), and the driver's RS-485 mode off (which drives RTS around
// each write of its own).
struct ListenLineSettings {
    QIODevice::OpenMode mode = QIODevice::ReadOnly;
    bool requestToSend = false;
    bool dataTerminalReady = false;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    bool rs485 = false;
};

// Why a listener could not open its line.
struct ListenOpenError {
    CommError comm = CommError::None;
    bool modbusTcp = false; // tcp:// asked for: a gateway has no listener's place
    QString device;

    bool ok() const { return comm == CommError::None && !modbusTcp; }
    // What failed and what to do, in the interface's language.
    QString describe() const;
};

// A line heard and never written: a serial device (held under its lock while it listens, so
// no port of this machine opens it meanwhile) or a serial device server's raw stream
// (rtu+tcp://). Each read's bytes come with the steady clock's time of the read.
class ListenPort : public QObject {
    Q_OBJECT
public:
    static const ListenLineSettings kSettings;

    explicit ListenPort(QObject *parent = nullptr);
    ~ListenPort() override;

    // device: a path or rtu+tcp://HOST:PORT; baud: the line's rate (8 data bits, no parity,
    // one stop bit).
    ListenOpenError open(const QString &device, qint32 baud);
    void close();
    bool isOpen() const;
    QString device() const { return m_device; }
    // What the port may hold bytes back: a USB adapter's latency timer, a network's allowance;
    // zero where none is known.
    std::chrono::microseconds holdBack() const { return m_holdBack; }
    // The serial port as it was opened, for a look at its settings.
    const QSerialPort &serialPort() const { return m_serial; }

    // The steady clock's now, in microseconds: the time base of received().
    static qint64 nowUs();

signals:
    void received(const QByteArray &bytes, qint64 steadyUs);
    // The device or connection went away; the port is closed.
    void lost(const QString &reason);

private:
    void onSerialError(QSerialPort::SerialPortError error);
    void applyQuietLine();

    QSerialPort m_serial;
    NetPort m_net;
    DeviceLock m_lock;
    QString m_device;
    bool m_onNetwork = false;
    std::chrono::microseconds m_holdBack{0};
};
