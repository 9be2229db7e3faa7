#include "port/commport.h"

#include "serial/portlockfile.h"
#include "serial/uartdevice.h"
#include "serial/usblatency.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

CommPort::CommPort(QObject *parent) : LinePort(parent)
{
    connect(&m_serial, &QSerialPort::readyRead, this, &CommPort::onReadyRead);
    connect(&m_serial, &QSerialPort::errorOccurred, this, &CommPort::onError);
    // The network port's events are the port's own.
    connect(&m_net, &LinePort::bytesArrived, this, [this] { raise(kEvReceive); });
    connect(&m_net, &LinePort::lost, this, [this](const QString &reason) {
        raise(kEvDeviceLost);
        emit lost(reason);
    });
    connect(&m_net, &LinePort::refused, this, &LinePort::refused);
    connect(&m_net, &LinePort::linkChanged, this, &LinePort::linkChanged);
    connect(&m_net, &LinePort::interrupted, this, &LinePort::interrupted);
}

CommPort::~CommPort()
{
    closePort();
}

CommError CommPort::setCommPort(int number)
{
    if (portOpen())
        return CommError::PortAlreadyOpen;
    // The component takes more numbers than the list offers; only opening tells if one exists.
    if (number < 1 || number > 255)
        return CommError::PortNumberOutOfRange;
    m_commPort = number;
    return CommError::None;
}

QString CommPort::deviceName() const
{
    return m_names.device(m_commPort);
}

bool CommPort::mapsToNetwork() const
{
    return parsePortDevice(deviceName()).device.isNetwork();
}

CommError CommPort::setSettings(const QString &settings)
{
    const QStringList parts = settings.split(QLatin1Char(','));
    if (parts.size() != 4)
        return CommError::BadSettings;
    bool ok = false;
    const qint32 baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0)
        return CommError::BadSettings;
    QSerialPort::Parity parity;
    const QString p = parts[1].trimmed().toUpper();
    if (p == QLatin1String("N"))
        parity = QSerialPort::NoParity;
    else if (p == QLatin1String("E"))
        parity = QSerialPort::EvenParity;
    else if (p == QLatin1String("O"))
        parity = QSerialPort::OddParity;
    else if (p == QLatin1String("M"))
        parity = QSerialPort::MarkParity;
    else if (p == QLatin1String("S"))
        parity = QSerialPort::SpaceParity;
    else
        return CommError::BadSettings;
    const int data = parts[2].trimmed().toInt(&ok);
    if (!ok || data < 5 || data > 8)
        return CommError::BadSettings;
    QSerialPort::StopBits stop;
    const QString s = parts[3].trimmed();
    if (s == QLatin1String("1"))
        stop = QSerialPort::OneStop;
    else if (s == QLatin1String("1.5"))
        stop = QSerialPort::OneAndHalfStop;
    else if (s == QLatin1String("2"))
        stop = QSerialPort::TwoStop;
    else
        return CommError::BadSettings;

    m_settings = settings;
    m_baud = baud;
    m_parity = parity;
    m_dataBits = QSerialPort::DataBits(data);
    m_stopBits = stop;
    if (baud != m_lineChangedBaud) {
        m_lineChangedBaud = baud;
        emit lineChanged();
    }
    if (m_serial.isOpen()) {
        const bool applied = m_serial.setBaudRate(m_baud) && m_serial.setParity(m_parity) &&
                             m_serial.setDataBits(m_dataBits) && m_serial.setStopBits(m_stopBits);
        // QSerialPort wrote its own termios, wake count included.
        m_wakeCount.forget();
        updateWakeCount();
        if (!applied)
            return CommError::BadSettings;
    }
    return CommError::None;
}

bool CommPort::portOpen() const
{
    return m_onNetwork ? m_net.isOpen() : m_serial.isOpen();
}

void CommPort::closePort()
{
    if (m_onNetwork) {
        m_net.close();
        m_onNetwork = false;
    }
    if (m_serial.isOpen())
        m_serial.close();
    m_lock.release();
}

CommError CommPort::setPortOpen(bool open)
{
    if (!open) {
        closePort();
        return CommError::None;
    }
    if (portOpen())
        return CommError::PortAlreadyOpen;

    const QString device = deviceName();
    const PortDeviceParse mapped = parsePortDevice(device);
    if (!mapped.ok()) {
        m_lastOpenError = CommError::BadDevice;
        return m_lastOpenError;
    }
    if (mapped.device.isNetwork()) {
        m_onNetwork = true; // the network port's own events from now on, a loss included
        m_lastOpenError = m_net.open(mapped.device);
        if (m_lastOpenError != CommError::None)
            m_onNetwork = false;
        else
            emit lineChanged();
        return m_lastOpenError;
    }
    // Locked before QSerialPort touches the line, so a refused open leaves the holder's line
    // settings alone.
    m_lastOpenError = m_lock.take(device);
    if (m_lastOpenError != CommError::None)
        return m_lastOpenError;
    m_serial.setPortName(device);
    m_serial.setBaudRate(m_baud);
    m_serial.setParity(m_parity);
    m_serial.setDataBits(m_dataBits);
    m_serial.setStopBits(m_stopBits);
    m_serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_serial.open(QIODevice::ReadWrite)) {
        // The device opened for the lock, so a permission error is QSerialPort's lock file
        // held by another program.
        // A lock left by a process that is gone is QSerialPort's to take over, where it may
        // remove it; one it could not remove is named as it is.
        m_lastOpenError = m_serial.error() != QSerialPort::PermissionError ? CommError::Io
                          : PortLockFile::of(device).stale()               ? CommError::StaleLock
                                                                           : CommError::DeviceBusy;
        m_serial.clearError();
        closePort();
        return m_lastOpenError;
    }
    m_armed = true;
    m_wakeCount.forget();
    updateWakeCount();
    m_latency = usbLatencyTimer(device);
    m_rs485Set = false;
    m_rs485Refusal = {};
    if (m_rs485Lookup)
        m_rs485 = m_rs485Lookup(m_commPort);
    applyRs485Setting();
    // Looked up once: the device's kind takes the file system's links to find.
    m_uart = isUartDevice(device);
    emit lineChanged();
    return CommError::None;
}

void CommPort::setRs485(const Rs485Setting &setting)
{
    m_rs485 = setting;
    if (m_serial.isOpen() && !m_onNetwork)
        applyRs485Setting();
}

void CommPort::applyRs485Setting()
{
    // Off leaves the device as it is, unless this program gave it RS-485 mode.
    if (!m_rs485.on() && !m_rs485Set)
        return;
    m_rs485Refusal = applyRs485(m_serial.handle(), m_rs485);
    m_rs485Set = m_rs485.on() && !m_rs485Refusal.refused();
}

CommError CommPort::setInputMode(int mode)
{
    if (mode != 0 && mode != 1)
        return CommError::BadSettings;
    m_inputMode = mode;
    return CommError::None;
}

CommError CommPort::setInputLen(int length)
{
    if (length < 0)
        return CommError::BadSettings;
    m_inputLen = length;
    return CommError::None;
}

CommError CommPort::setInBufferCount(int count)
{
    if (count != 0)
        return CommError::BadSettings;
    if (m_onNetwork) {
        m_net.discardInput();
        return CommError::None;
    }
    if (!m_serial.isOpen())
        return CommError::None; // nothing buffered, nothing to discard
    // A flush of the driver's input costs tens of microseconds on every request and every
    // reply; it is only done when the line discipline holds bytes to discard.
    int pending = 1;
    ::ioctl(m_serial.handle(), FIONREAD, &pending);
    if (pending != 0)
        m_serial.clear(QSerialPort::Input);
    m_serial.readAll(); // whatever the clear left in Qt's own buffer
    rearm();
    return CommError::None;
}

int CommPort::inBufferCount() const
{
    if (m_onNetwork)
        return m_net.available();
    if (!m_serial.isOpen())
        return 0;
    return int(m_serial.bytesAvailable()) + driverCount();
}

int CommPort::driverCount() const
{
    int pending = 0;
    if (::ioctl(m_serial.handle(), FIONREAD, &pending) != 0)
        return 0;
    return pending;
}

CommError CommPort::setOutBufferCount(int count)
{
    if (count != 0)
        return CommError::BadSettings;
    if (!m_serial.isOpen())
        return CommError::None;
    m_serial.clear(QSerialPort::Output);
    return CommError::None;
}

CommError CommPort::setSThreshold(int threshold)
{
    if (threshold < 0)
        return CommError::BadSettings;
    m_sThreshold = threshold;
    return CommError::None;
}

CommError CommPort::setRThreshold(int threshold)
{
    if (threshold < 0)
        return CommError::BadSettings;
    m_rThreshold = threshold;
    if (m_onNetwork) {
        m_net.setBytesOwed(threshold);
        return CommError::None;
    }
    // Bytes already buffered may reach the new threshold; an event already raised for them
    // is not raised again (a handler that only sets the threshold would never stop).
    queueCheck();
    return CommError::None;
}

QByteArray CommPort::input()
{
    return read(m_inputLen);
}

QByteArray CommPort::read(int limit)
{
    if (m_onNetwork)
        return m_net.takeReceived(); // a frame or more at a time: never cut
    if (!m_serial.isOpen())
        return {};
    QByteArray bytes = m_serial.read(limit > 0 ? limit : m_serial.bytesAvailable());
    // The driver may hold newer bytes that did not reach the wake count yet; they come after
    // Qt's, in arrival order.
    const bool full = limit > 0 && bytes.size() >= limit;
    int pending = full ? 0 : driverCount();
    if (limit > 0)
        pending = std::min(pending, limit - int(bytes.size()));
    if (pending > 0) {
        const qsizetype held = bytes.size();
        bytes.resize(held + pending);
        const ssize_t got = ::read(m_serial.handle(), bytes.data() + held, size_t(pending));
        bytes.resize(held + std::max<qsizetype>(got, 0));
    }
    rearm();
    return bytes;
}

bool CommPort::writeFrame(const QByteArray &frame)
{
    m_writeRefusal.clear();
    if (m_onNetwork) {
        if (m_net.writeFrame(frame))
            return true;
        m_writeRefusal = m_net.writeRefusal();
        return false;
    }
    const CommError error = output(frame);
    if (error == CommError::None)
        return true;
    m_writeRefusal = commErrorText(error, deviceName());
    if (error == CommError::Io && !m_serial.errorString().isEmpty())
        m_writeRefusal += QStringLiteral(": ") + m_serial.errorString();
    return false;
}

CommError CommPort::output(const QByteArray &bytes)
{
    if (m_onNetwork) {
        if (m_net.writeFrame(bytes))
            return CommError::None;
        return m_net.isOpen() ? CommError::Io : CommError::PortClosed;
    }
    if (!m_serial.isOpen())
        return CommError::PortClosed;
    // Hand the frame to the driver now, not on the event loop's next pass: the reply's clock
    // starts when the request is on the line. Written straight to the descriptor, a frame also
    // spares the write notifier Qt would arm and disarm for it, two passes of the event loop.
    qsizetype done = 0;
    if (m_serial.bytesToWrite() == 0) {
        const ssize_t n = ::write(m_serial.handle(), bytes.constData(), size_t(bytes.size()));
        if (n == bytes.size())
            return CommError::None;
        done = n > 0 ? n : 0;
    }
    // The rest (the driver's buffer full, or an error for Qt to report) goes Qt's way, in order.
    const qsizetype rest = bytes.size() - done;
    if (m_serial.write(bytes.constData() + done, rest) != rest)
        return CommError::Io;
    m_serial.flush();
    return CommError::None;
}

void CommPort::onReadyRead()
{
    if (m_rThreshold <= 0 || !m_armed)
        return;
    // Qt has just drained the driver, so its own buffer is the whole count.
    if (m_serial.bytesAvailable() >= m_rThreshold) {
        m_armed = false;
        raise(kEvReceive);
    } else {
        updateWakeCount();
    }
}

void CommPort::updateWakeCount()
{
    // The driver's poll readiness honours VMIN when VTIME is 0: the descriptor becomes
    // readable once the bytes missing for the threshold are there, so a reply paced byte by
    // byte wakes us once instead of once per byte. Unarmed, the count is left as it is (no
    // event waits on it; bytes short of it are counted and read from the driver), which saves
    // two termios writes per request. A hang-up wakes poll whatever the count.
    if (!m_serial.isOpen() || m_rThreshold <= 0 || !m_armed)
        return;
    setWakeCount(std::clamp(m_rThreshold - int(m_serial.bytesAvailable()), 1, 255));
}

void CommPort::setWakeCount(int wanted)
{
    m_wakeCount.set(int(m_serial.handle()), wanted);
}

void CommPort::rearm()
{
    m_armed = true;
    queueCheck();
}

void CommPort::queueCheck()
{
    // Bytes may already be buffered: look once more, but from the event loop, so the event
    // never comes in the middle of the handler that re-armed it. When too few are in Qt's
    // buffer, the wake count makes the descriptor readable once the driver holds the rest;
    // no pass of the event loop is spent on it.
    if (m_rThreshold <= 0 || !m_armed)
        return;
    if (m_serial.bytesAvailable() < m_rThreshold)
        return updateWakeCount();
    if (!m_checkQueued) {
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_checkQueued = false;
            if (m_serial.isOpen())
                onReadyRead();
        });
    }
}

void CommPort::onError(QSerialPort::SerialPortError error)
{
    // A vanished device keeps its descriptor readable for ever; close it so nothing spins.
    // Neither error alone is proof: a read that finds the bytes already discarded fails the
    // same way, and a write into a full output buffer (EAGAIN) comes as a resource error, so
    // only a hang-up on the descriptor counts as the device gone.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    // What the system said, for the history: "Input/output error", "No such device".
    const QString said = m_serial.errorString();
    m_serial.clearError();
    if (!m_serial.isOpen() || !lineHungUp())
        return;
    closePort();
    QTimer::singleShot(0, this, [this, said] {
        raise(kEvDeviceLost);
        emit lost(tr("the line hung up (unplugged, or its far end closed): %1").arg(said));
    });
}

QByteArray CommPort::peekReceived()
{
    if (m_onNetwork)
        return m_net.peekReceived();
    if (!m_serial.isOpen())
        return {};
    // Take what the driver holds into Qt's buffer first, where it can be looked at in place.
    // Below the wake count the descriptor does not poll readable: ask for any byte meanwhile.
    if (driverCount() > 0) {
        setWakeCount(1);
        m_serial.waitForReadyRead(0);
        updateWakeCount();
    }
    return m_serial.peek(m_serial.bytesAvailable());
}

bool CommPort::lineHungUp() const
{
    if (!m_serial.isOpen())
        return false;
    pollfd p{int(m_serial.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void CommPort::raise(int event)
{
    m_commEvent = event;
    emit OnComm();
    if (event == kEvReceive)
        emit bytesArrived();
}

std::optional<qint32> CommPort::lineRate() const
{
    if (m_onNetwork)
        return m_net.lineRate();
    return m_baud;
}

bool CommPort::hasLineTiming() const
{
    if (m_onNetwork)
        return false;
    return m_serial.isOpen() ? m_uart : isUartDevice(deviceName());
}

std::chrono::microseconds CommPort::addedLatency() const
{
    // A USB adapter's latency timer, as the kernel showed it when the port opened.
    return m_onNetwork ? m_net.addedLatency() : m_latency;
}

QString CommPort::description() const
{
    return QStringLiteral("COM%1 (%2)").arg(m_commPort).arg(deviceName());
}
