#include "port/listenport.h"

#include "serial/portdevice.h"
#include "serial/usblatency.h"

#include <QCoreApplication>
#include <QTimer>

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>

namespace {
struct ListenText {
    Q_DECLARE_TR_FUNCTIONS(ListenText)
};
} // namespace

const ListenLineSettings ListenPort::kSettings{};

QString ListenOpenError::describe() const
{
    if (modbusTcp)
        return ListenText::tr("%1 is a Modbus TCP gateway: it frames its own traffic and shows "
                              "no line to listen to; listen on the serial line behind it, or "
                              "on a device server in raw mode (rtu+tcp://HOST:PORT)")
            .arg(device);
    return commErrorText(comm, device);
}

ListenPort::ListenPort(QObject *parent) : QObject(parent)
{
    connect(&m_serial, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_serial.readAll();
        if (!bytes.isEmpty())
            emit received(bytes, nowUs());
    });
    connect(&m_serial, &QSerialPort::errorOccurred, this, &ListenPort::onSerialError);
    // A raw stream: every byte as it comes, whatever the count.
    connect(&m_net, &LinePort::bytesArrived, this, [this] {
        const QByteArray bytes = m_net.takeReceived();
        if (!bytes.isEmpty())
            emit received(bytes, nowUs());
    });
    connect(&m_net, &LinePort::lost, this, [this](const QString &reason) {
        close();
        emit lost(reason);
    });
    // A listener never writes, so a closed connection is not opened again by a write: it is
    // the end of the stream.
    connect(&m_net, &LinePort::linkChanged, this, [this](LinePort::Link link, const QString &why) {
        if (link != LinePort::Link::ClosedByPeer && link != LinePort::Link::Lost)
            return;
        const QString reason = why.isEmpty() ? tr("%1 closed the connection").arg(m_device) : why;
        QTimer::singleShot(0, this, [this, reason] {
            if (!isOpen())
                return;
            close();
            emit lost(reason);
        });
    });
}

ListenPort::~ListenPort()
{
    close();
}

qint64 ListenPort::nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ListenOpenError ListenPort::open(const QString &device, qint32 baud)
{
    close();
    m_device = device;
    m_holdBack = std::chrono::microseconds(0);
    const PortDeviceParse parsed = parsePortDevice(device);
    if (!parsed.ok())
        return {CommError::BadDevice, false, device};
    if (parsed.device.kind == PortDevice::Kind::ModbusTcp)
        return {CommError::None, true, device};
    if (parsed.device.kind == PortDevice::Kind::RtuOverTcp) {
        if (const CommError e = m_net.open(parsed.device); e != CommError::None)
            return {e, false, device};
        m_onNetwork = true;
        m_net.setBytesOwed(1);
        // A network hands a line's bytes on as it likes: its allowance is the port's hold-back.
        m_holdBack = NetPort::kNetworkAllowance;
        return {};
    }
    // The lock first: a port of this machine that holds the device keeps its line as it is.
    if (const CommError e = m_lock.take(device); e != CommError::None)
        return {e, false, device};
    m_serial.setPortName(device);
    m_serial.setBaudRate(baud);
    m_serial.setDataBits(QSerialPort::Data8);
    m_serial.setParity(QSerialPort::NoParity);
    m_serial.setStopBits(QSerialPort::OneStop);
    m_serial.setFlowControl(kSettings.flowControl);
    if (!m_serial.open(kSettings.mode)) {
        const CommError e = m_serial.error() == QSerialPort::PermissionError ? CommError::DeviceBusy
                                                                             : CommError::Io;
        m_serial.clearError();
        close();
        return {e, false, device};
    }
    applyQuietLine();
    m_holdBack = usbLatencyTimer(device);
    return {};
}

void ListenPort::applyQuietLine()
{
    const int fd = int(m_serial.handle());
    // By ioctl, not QSerialPort's setters: a pseudo-terminal has no modem lines, and its
    // refusal is no error of the port.
    int lines = 0;
    if (!kSettings.requestToSend)
        lines |= TIOCM_RTS;
    if (!kSettings.dataTerminalReady)
        lines |= TIOCM_DTR;
    ::ioctl(fd, TIOCMBIC, &lines);
    serial_rs485 rs485{};
    if (!kSettings.rs485 && ::ioctl(fd, TIOCGRS485, &rs485) == 0 &&
        (rs485.flags & SER_RS485_ENABLED)) {
        rs485.flags &= ~__u32(SER_RS485_ENABLED);
        ::ioctl(fd, TIOCSRS485, &rs485);
    }
}

void ListenPort::close()
{
    m_onNetwork = false;
    m_net.close();
    if (m_serial.isOpen())
        m_serial.close();
    m_lock.release();
}

bool ListenPort::isOpen() const
{
    return m_onNetwork ? m_net.isOpen() : m_serial.isOpen();
}

void ListenPort::onSerialError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    const QString said = m_serial.errorString();
    m_serial.clearError();
    if (!m_serial.isOpen())
        return;
    // Only a hang-up is the device gone (a read error alone may be a discarded byte).
    pollfd p{int(m_serial.handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return;
    close();
    QTimer::singleShot(0, this, [this, said] {
        emit lost(tr("the line hung up (unplugged, or its far end closed): %1").arg(said));
    });
}
