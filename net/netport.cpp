#include "net/netport.h"

#include <sys/socket.h>

NetPort::NetPort(QObject *parent) : LinePort(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &NetPort::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &NetPort::onDisconnected);
    // A reset comes as an error, without a clean disconnect.
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            onDisconnected();
    });
}

NetPort::~NetPort()
{
    close();
}

CommError NetPort::connectNow()
{
    m_socket.abort();
    m_mbap.clear(); // a new stream
    m_awaiting = false;
    m_socket.connectToHost(m_device.host, m_device.port);
    if (!m_socket.waitForConnected(int(m_connectTimeout.count()))) {
        CommError error = CommError::NetworkError;
        switch (m_socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            error = CommError::ConnectionRefused;
            break;
        case QAbstractSocket::HostNotFoundError:
            error = CommError::HostNotFound;
            break;
        case QAbstractSocket::SocketTimeoutError:
            error = CommError::ConnectTimeout;
            break;
        default:
            break;
        }
        m_socket.abort();
        return error;
    }
    // A request is one small segment: sent at once, not held back for more.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_connected = true;
    return CommError::None;
}

CommError NetPort::open(const PortDevice &device)
{
    close();
    if (!device.isNetwork())
        return CommError::BadDevice;
    m_device = device;
    const CommError error = connectNow();
    if (error != CommError::None)
        return error;
    m_open = true;
    emit linkChanged(Link::Connected, {});
    return CommError::None;
}

void NetPort::close()
{
    m_open = false;
    m_connected = false;
    m_socket.abort();
    m_received.clear();
    m_mbap.clear();
    m_frameDue = false;
}

void NetPort::goLost(const QString &reason)
{
    close();
    QTimer::singleShot(0, this, [this, reason] {
        emit linkChanged(Link::Lost, reason);
        emit lost(reason);
    });
}

bool NetPort::writeFrame(const QByteArray &frame)
{
    m_writeRefusal.clear();
    if (!m_open) {
        m_writeRefusal = commErrorText(CommError::PortClosed, m_device.text());
        return false;
    }
    if (!m_connected) {
        // Closed by the peer since the last transaction: one new connection for this one.
        const CommError error = connectNow();
        if (error != CommError::None) {
            m_writeRefusal = commErrorText(error, m_device.text());
            goLost(m_writeRefusal);
            return false;
        }
        // Before the request's own record, as it happened.
        emit linkChanged(Link::Reconnected, {});
    }
    QByteArray bytes = frame;
    if (m_device.kind == PortDevice::Kind::ModbusTcp) {
        bytes = Mbap::encode(++m_lastTransaction, frame);
        m_awaiting = true;
    }
    // Straight to the descriptor when nothing waits before it: on its way now, and without
    // the flush Qt would queue for the event loop's next pass (a wake-up of its own).
    qsizetype done = 0;
    if (m_socket.bytesToWrite() == 0) {
        const ssize_t n = ::send(int(m_socket.socketDescriptor()), bytes.constData(),
                                 size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == bytes.size())
            return true;
        done = n > 0 ? n : 0;
    }
    // The rest (a full send buffer, or an error for Qt to report) goes Qt's way, in order.
    const qsizetype rest = bytes.size() - done;
    if (m_socket.write(bytes.constData() + done, rest) != rest) {
        m_writeRefusal = commErrorText(CommError::NetworkError, m_device.endpoint()) +
                         QStringLiteral(": ") + m_socket.errorString();
        return false;
    }
    m_socket.flush();
    return true;
}

QByteArray NetPort::takeReceived()
{
    QByteArray bytes;
    bytes.swap(m_received);
    m_frameDue = false;
    m_armed = true;
    queueCheck();
    return bytes;
}

void NetPort::discardInput()
{
    // Only what was handed on: a Modbus TCP frame still coming stays in the reader, or the
    // stream would fall out of step.
    m_received.clear();
    m_frameDue = false;
    m_armed = true;
    queueCheck();
}

void NetPort::setBytesOwed(int count)
{
    m_owed = std::max(count, 0);
    queueCheck();
}

void NetPort::onReadyRead()
{
    const QByteArray bytes = m_socket.readAll();
    if (m_device.kind == PortDevice::Kind::RtuOverTcp) {
        m_received += bytes;
        // A line holds what its driver's buffer holds, as a serial port's does: a server that
        // sends without end costs no more memory, and no look takes more than that.
        if (m_received.size() > kHeldAtMost)
            m_received.remove(0, m_received.size() - kHeldAtMost);
    } else {
        m_mbap.append(bytes);
        takeFrames();
    }
    check();
}

void NetPort::takeFrames()
{
    while (const auto f = m_mbap.take()) {
        if (f->fault != MbapFrame::Fault::None) {
            emit refused(f->bytes, f->fault == MbapFrame::Fault::ProtocolId ? Refusal::ProtocolId
                                                                            : Refusal::Length);
            continue;
        }
        if (!m_awaiting || f->transactionId != m_lastTransaction) {
            emit refused(f->bytes, Refusal::OtherTransaction);
            continue;
        }
        m_awaiting = false;
        m_received += f->rtuFrame();
        m_frameDue = true;
    }
}

void NetPort::check()
{
    if (m_owed <= 0 || !m_armed || m_received.isEmpty())
        return;
    // A whole Modbus TCP frame shorter than owed (an exception) is all that will come.
    if (m_received.size() >= m_owed || m_frameDue) {
        m_armed = false;
        m_frameDue = false;
        emit bytesArrived();
    }
}

void NetPort::queueCheck()
{
    if (m_checkQueued || m_owed <= 0 || !m_armed || m_received.isEmpty())
        return;
    m_checkQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_checkQueued = false;
        check();
    });
}

void NetPort::onDisconnected()
{
    if (!m_open || !m_connected)
        return;
    m_connected = false;
    // A reset (ECONNRESET) comes as the remote host's close, as a clean close does.
    const QString reason =
        m_socket.error() == QAbstractSocket::RemoteHostClosedError ||
                m_socket.error() == QAbstractSocket::UnknownSocketError
            ? commErrorText(CommError::ClosedByPeer, m_device.text())
            : tr("the connection to %1 broke: %2").arg(m_device.endpoint(), m_socket.errorString());
    // A Modbus TCP reply cut short: the part of it that came is handed on to be judged.
    if (const auto rest = m_mbap.takeRest()) {
        if (rest->fault == MbapFrame::Fault::None && m_awaiting &&
            rest->transactionId == m_lastTransaction) {
            m_awaiting = false;
            m_received += char(rest->unitId) + rest->pdu;
        } else {
            emit refused(rest->bytes,
                         rest->fault == MbapFrame::Fault::ProtocolId ? Refusal::ProtocolId
                         : rest->fault == MbapFrame::Fault::Length   ? Refusal::Length
                                                                     : Refusal::OtherTransaction);
        }
    }
    emit linkChanged(Link::ClosedByPeer, reason);
    emit interrupted(reason);
}
