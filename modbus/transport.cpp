#include "modbus/transport.h"

#include "modbus/commevent.h"
#include "modbus/hex.h"
#include "modbus/lineport.h"

#include <QDateTime>

#include <chrono>

Transport::Transport(LinePort &port, LinkView &view, QObject *parent)
    : QObject(parent), m_port(port), m_view(view), m_silence(port), m_receiver(m_state, view)
{
    connect(&m_port, &LinePort::bytesArrived, this, [this] { receive(CommEvent::kReceive); });
    connect(&m_port, &LinePort::lost, this, [this] { receive(CommEvent::kDeviceLost); });
    connect(&m_silence, &SilenceWatch::silent, this, &Transport::onLineSilent);
}

Exchange Transport::record(Exchange::Direction direction, QByteArray bytes)
{
    Exchange r;
    r.direction = direction;
    r.steadyNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    r.wallMs = QDateTime::currentMSecsSinceEpoch();
    // The local clock's offset, looked up again once a minute: a full local time costs more
    // than the rest of the record.
    if (r.wallMs - m_offsetCheckedMs >= 60000 || r.wallMs < m_offsetCheckedMs) {
        m_utcOffsetS = QDateTime::fromMSecsSinceEpoch(r.wallMs).offsetFromUtc();
        m_offsetCheckedMs = r.wallMs;
    }
    r.utcOffsetS = m_utcOffsetS;
    r.bytes = std::move(bytes);
    r.cmdType = m_probe ? m_probe->cmdType : m_state.CmdType;
    r.request = m_lastRequest;
    return r;
}

void Transport::preparePort()
{
    // Each step may be refused (a closed port); the sequence goes on regardless.
    m_port.discardInput();
    owe(0);
}

void Transport::owe(int count)
{
    m_owed = count;
    m_port.setBytesOwed(count);
}

SendBuf Transport::seal(SendBuf frame)
{
    sealFrame(frame, m_crc);
    return frame;
}

void Transport::write(const SendBuf &frame, std::optional<Probe> probe)
{
    const QByteArray bytes(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
    m_probe = std::move(probe);
    m_probeAwaited = false;
    if (!m_port.writeFrame(bytes))
        return;
    if (m_probe) {
        m_probeAwaited = true;
        m_state.awaitedRequest.reset();
    } else {
        m_state.awaitedRequest = frame;
    }
    m_lastRequest = frame;
    m_echoCrcDue = false;
    const Exchange tx = record(Exchange::Direction::Tx, bytes);
    m_lastRequestNs = tx.steadyNs;
    // An exception reply is shorter than the threshold: only the line's silence shows its end.
    m_silence.start(m_owed);
    emit requestWritten(frame);
    emit exchanged(tx);
}

bool Transport::sendIfOpen(const Request &request)
{
    m_state.SendText.clear();
    m_view.showReplyDump(QString());
    if (!m_port.isOpen()) {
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
    owe(m_state.RecvLength);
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
    owe(request.recvLength.value_or(kEchoFirstThreshold));
    m_view.showRequestEcho(m_state.SendText);
    if (m_port.isOpen()) {
        m_view.showIndicator(Indicator::Connected);
        write(frame);
    } else {
        m_view.showIndicator(Indicator::NotConnected);
    }
}

bool Transport::sendProbe(const Probe &probe)
{
    if (!m_port.isOpen())
        return false;
    preparePort();
    Probe sealed = probe;
    sealed.frame = seal(probe.frame);
    owe(awaitedLength(sealed.frame));
    write(sealed.frame, sealed);
    return m_probeAwaited;
}

void Transport::receiveProbeReply(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    Exchange rx = record(Exchange::Direction::Rx, bytes);
    const bool awaited = m_probeAwaited;
    if (awaited) {
        const Verdict verdict = judgeReply(m_probe->frame, bytes);
        rx.verdict = verdict;
        rx.latencyMs = double(rx.steadyNs - m_lastRequestNs) / 1e6;
        // As for the window's requests: taken when sound, and an exception ends the wait.
        if (verdict.sound() || verdict.kind == VerdictKind::Exception)
            m_probeAwaited = false;
        if (verdict.sound() && m_probe->decode)
            rx.readings = m_probe->decode(m_probe->frame, bytes);
    } else {
        rx.verdict = Verdict{VerdictKind::Unexpected};
    }
    emit exchanged(rx);
    if (awaited)
        emit probeAnswered(rx);
}

void Transport::receive(int commEvent)
{
    QByteArray bytes;
    if (commEvent == CommEvent::kReceive) {
        bytes = m_port.takeReceived();
        m_port.discardInput();
        if (m_probe)
            return receiveProbeReply(bytes);
    }
    const bool awaited = m_state.awaitedRequest.has_value();
    const auto received = m_receiver.handle(commEvent, bytes);
    if (received) {
        Exchange rx = record(Exchange::Direction::Rx, bytes);
        rx.verdict = received->verdict;
        rx.readings = received->readings;
        if (awaited)
            rx.latencyMs = double(rx.steadyNs - m_lastRequestNs) / 1e6;
        // The echo's own CRC may still be on its way: judge it when it comes.
        m_echoCrcDue = received->verdict.sound() &&
                       replyShape(m_lastRequest) == ReplyShape::WriteEcho && bytes.size() < 8;
        if (m_echoCrcDue)
            m_silence.start(m_owed);
        emit exchanged(rx);
    }
    emit eventHandled(commEvent, bytes);
}

void Transport::onLineSilent()
{
    const QByteArray buffered = m_port.peekReceived();
    if (m_probe) {
        if (m_probeAwaited && isExceptionReply(m_probe->frame, buffered))
            receive(CommEvent::kReceive);
        return;
    }
    if (m_state.awaitedRequest && isExceptionReply(*m_state.awaitedRequest, buffered)) {
        receive(CommEvent::kReceive); // shown, counted and judged like any reply
        return;
    }
    if (m_echoCrcDue && buffered.size() >= 2) {
        // Judged and recorded, never decoded; the bytes stay buffered as any short tail does.
        m_echoCrcDue = false;
        Exchange rx = record(Exchange::Direction::Rx, buffered.left(2));
        rx.verdict = judgeEchoCrc(m_lastRequest, rx.bytes);
        rx.latencyMs = double(rx.steadyNs - m_lastRequestNs) / 1e6;
        rx.echoCrc = true;
        emit exchanged(rx);
    }
}
