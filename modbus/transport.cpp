#include "modbus/transport.h"

#include "modbus/hex.h"
#include "serial/commport.h"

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

SendBuf Transport::seal(SendBuf frame)
{
    sealFrame(frame, m_crc);
    return frame;
}

void Transport::write(const SendBuf &frame)
{
    const QByteArray bytes(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
    if (m_port.output(bytes) == CommError::None)
        emit requestWritten(frame);
}

bool Transport::sendIfOpen(const Request &request)
{
    m_state.SendText.clear();
    m_view.showReplyDump(QString());
    if (!m_port.portOpen()) {
        m_view.showPortClosed();
        m_view.showIndicator(Indicator::NotConnected);
        m_state.CommReady = false;
        return false;
    }
    m_view.showIndicator(Indicator::Yellow);
    preparePort();
    const SendBuf frame = seal(request.frame);
    // The reply to a register read: address, function, count, 2 bytes a register, CRC.
    m_state.RecvLength = qint16(2 * frame[5] + 5);
    m_port.setRThreshold(m_state.RecvLength);
    m_state.CmdType = request.cmdType;
    write(frame);
    m_state.SendText = echoText(frame);
    m_view.showRequestEcho(m_state.SendText);
    return true;
}

void Transport::echoThenSendIfOpen(const Request &request)
{
    m_state.CmdType = request.cmdType;
    m_state.SendText.clear();
    m_view.showReplyDump(QString());
    preparePort();
    const SendBuf frame = seal(request.frame);
    if (request.recvLength)
        m_state.RecvLength = *request.recvLength;
    m_state.SendText = echoText(frame);
    m_port.setRThreshold(request.recvLength.value_or(kEchoFirstThreshold));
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
