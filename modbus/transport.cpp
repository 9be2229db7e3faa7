#include "modbus/transport.h"

#include "modbus/hex.h"
#include "serial/commport.h"

const QString Transport::kPortClosedMessage =
    QStringLiteral("打开串口出错，请确定串口是否已被占用");

Transport::Transport(CommPort &port, LinkView &view, QObject *parent)
    : QObject(parent), m_port(port), m_view(view), m_receiver(m_state, view)
{
    connect(&m_port, &CommPort::OnComm, this, &Transport::onComm);
}

void Transport::preparePort()
{
    // Each member may refuse (a closed port); the sequence goes on regardless.
    m_port.setInBufferCount(0);
    m_port.setInputLen(0);
    m_port.setInputMode(1);
    m_port.setRThreshold(0);
}

SendBuf Transport::buildFrame(const std::function<void(SendBuf &)> &fill)
{
    SendBuf frame{};
    if (fill)
        fill(frame);
    sealFrame(frame, m_crc);
    return frame;
}

void Transport::write(const SendBuf &frame)
{
    const QByteArray bytes(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
    if (m_port.output(bytes) == CommError::None)
        emit requestWritten(frame);
}

void Transport::sequenceA(const RequestA &request)
{
    m_state.SendText.clear();
    if (request.validate && !request.validate())
        return;
    m_view.showReplyDump(QString());
    if (request.beforePortTest)
        request.beforePortTest();
    if (!m_port.portOpen()) {
        m_view.showMessage(kPortClosedMessage);
        m_view.showIndicator(Indicator::NotConnected);
        m_state.CommReady = false;
        return;
    }
    m_view.showIndicator(Indicator::Yellow);
    preparePort();
    const SendBuf frame = buildFrame(request.fill);
    // The reply to a register read: address, function, count, 2 bytes a register, CRC.
    m_state.RecvLength = qint16(2 * frame[5] + 5);
    m_port.setRThreshold(m_state.RecvLength);
    m_state.CmdType = request.cmdType;
    write(frame);
    m_state.SendText = echoText(frame);
    m_view.showRequestEcho(m_state.SendText);
    if (request.afterEcho)
        request.afterEcho();
}

void Transport::sequenceB(const RequestB &request)
{
    if (request.validate && !request.validate())
        return;
    m_state.CmdType = request.cmdType;
    m_state.SendText.clear();
    m_view.showReplyDump(QString());
    preparePort();
    const SendBuf frame = buildFrame(request.fill);
    if (request.recvLength)
        m_state.RecvLength = *request.recvLength;
    m_state.SendText = echoText(frame);
    m_port.setRThreshold(request.recvLength.value_or(kThresholdB));
    m_view.showRequestEcho(m_state.SendText);
    if (m_port.portOpen()) {
        m_view.showIndicator(Indicator::Connected);
        write(frame);
    } else {
        m_view.showIndicator(Indicator::NotConnected);
    }
}

void Transport::onComm()
{
    const int event = m_port.commEvent();
    QByteArray bytes;
    if (event == CommPort::kEvReceive) {
        bytes = m_port.input();
        m_port.setInBufferCount(0);
    }
    m_receiver.handle(event, bytes);
    emit eventHandled(event, bytes);
}
