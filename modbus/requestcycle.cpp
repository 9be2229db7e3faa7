#include "modbus/requestcycle.h"

#include "modbus/commevent.h"
#include "modbus/hex.h"
#include "modbus/lineport.h"

RequestCycle::RequestCycle(Transport &line, LinePort &port, LinkView &view, QObject *parent)
    : QObject(parent), m_line(line), m_port(port), m_view(view), m_receiver(m_state, view)
{
    // Bytes before any request: counted and shown, decoded by nothing.
    m_line.setLineReader([this](const SendBuf &, const QByteArray &bytes, const Verdict &verdict) {
        return read(bytes, verdict);
    });
    connect(&m_line, &Transport::lineLost, this, [this] {
        m_receiver.handle(CommEvent::kDeviceLost, QByteArray());
        emit eventHandled(CommEvent::kDeviceLost, QByteArray());
    });
}

Readings RequestCycle::read(const QByteArray &RecvBuf, const Verdict &verdict)
{
    Readings readings;
    if (const auto received = m_receiver.handle(CommEvent::kReceive, RecvBuf, verdict))
        readings = received->readings;
    emit eventHandled(CommEvent::kReceive, RecvBuf);
    return readings;
}

void RequestCycle::preparePort()
{
    // Each step may be refused (a closed port); the sequence goes on regardless. InBufferCount
    // 0, RThreshold 0.
    m_port.discardInput();
    m_port.setBytesOwed(0);
}

Reply *RequestCycle::write(const SendBuf &frame, qint16 cmdType, std::optional<Allowance> allowance)
{
    LineRequest request;
    request.cmdType = cmdType;
    request.frame = frame;
    request.read = [this](const SendBuf &, const QByteArray &bytes, const Verdict &verdict) {
        return read(bytes, verdict);
    };
    Reply *reply = m_line.sendNow(request, allowance.value_or(m_allowance), this);
    // Until its reply has finished, the request awaits it: only then may a sound one be
    // decoded, and an unsound one keeps the lamp yellow.
    if (!reply->isFinished())
        m_state.awaitedRequest = frame;
    connect(reply, &Reply::finished, this, [this, reply] {
        if (m_state.awaitedRequest == reply->request())
            m_state.awaitedRequest.reset();
        reply->deleteLater();
    });
    return reply;
}

Reply *RequestCycle::sendIfOpen(const Request &request, std::optional<Allowance> allowance)
{
    // The window's request goes at once: the transaction on the line ends here.
    if (m_port.isOpen())
        m_line.cutShort();
    m_state.SendText.clear();
    m_view.showReplyDump(QString());
    if (!m_port.isOpen()) {
        m_view.showPortClosed();
        m_view.showIndicator(Indicator::NotConnected);
        m_state.CommReady = false;
        return nullptr;
    }
    m_view.showIndicator(Indicator::Yellow);
    preparePort();
    SendBuf frame = request.frame;
    sealFrame(frame, m_crc);
    // The reply to a register read: address, function, count, 2 bytes a register, CRC.
    m_state.RecvLength = qint16(2 * frame[5] + 5);
    m_port.setBytesOwed(m_state.RecvLength);
    m_state.CmdType = request.cmdType;
    Reply *reply = write(frame, request.cmdType, allowance);
    m_state.SendText = echoText(frame);
    m_view.showRequestEcho(m_state.SendText);
    if (reply->isFinished())
        m_view.showRefused(reply->result().reason);
    emit sent(reply);
    return reply;
}

Reply *RequestCycle::echoThenSendIfOpen(const Request &request, std::optional<Allowance> allowance)
{
    if (m_port.isOpen())
        m_line.cutShort();
    m_state.CmdType = request.cmdType;
    m_state.SendText.clear();
    m_view.showReplyDump(QString());
    preparePort();
    SendBuf frame = request.frame;
    sealFrame(frame, m_crc);
    if (request.recvLength)
        m_state.RecvLength = *request.recvLength;
    m_state.SendText = echoText(frame);
    m_port.setBytesOwed(request.recvLength.value_or(kEchoFirstThreshold));
    m_view.showRequestEcho(m_state.SendText);
    if (!m_port.isOpen()) {
        m_view.showIndicator(Indicator::NotConnected);
        return nullptr;
    }
    m_view.showIndicator(Indicator::Connected);
    Reply *reply = write(frame, request.cmdType, allowance);
    if (reply->isFinished())
        m_view.showRefused(reply->result().reason);
    emit sent(reply);
    return reply;
}
