#include "modbus/linetransaction.h"

#include "modbus/framesizes.h"

#include <algorithm>

using std::chrono::nanoseconds;

namespace {
constexpr quint8 kAddressReadFunction = 0x25; // the address change's own answer carries it
constexpr quint8 kExceptionFlag = 0x80;
} // namespace

LineTransaction::LineTransaction(const SendBuf &request, const LineRules &rules,
                                 std::chrono::microseconds allowance,
                                 std::optional<SendBuf> previous)
    : m_request(request), m_previous(previous),
      m_requestBytes(reinterpret_cast<const char *>(request.data()), qsizetype(request.size())),
      m_rules(rules), m_length(awaitedLength(request))
{
    m_deadline = lineTime(kRequestLength + m_length, m_rules.rate) + allowance + m_rules.latency;
    m_target = firstOwed(request);
}

int LineTransaction::firstOwed(const SendBuf &request)
{
    // An exception is the shortest whole answer: once its bytes are in, the frame's first
    // bytes tell how long it is.
    return std::min(awaitedLength(request), kExceptionLength);
}

int LineTransaction::frameLength(const QByteArray &frame) const
{
    if (frame.size() < 2)
        return m_length;
    const quint8 function = quint8(frame[1]);
    if (function == quint8(m_request[1] | kExceptionFlag))
        return kExceptionLength;
    if (isAddressChangeRequest(m_request) && function == kAddressReadFunction)
        return kAddressChangeAnswerLength;
    if (frame.size() >= 3 && replyShape(m_request) == ReplyShape::RegisterRead &&
        function == m_request[1])
        return 5 + quint8(frame[2]); // address, function, count, the registers, CRC
    return m_length;
}

nanoseconds LineTransaction::earliest(int length) const
{
    const nanoseconds line = lineTime(kRequestLength + length, m_rules.rate);
    // The two ends' clocks may differ by a few percent; a byte's time covers the rest.
    const nanoseconds tolerance = std::max(lineTime(1, m_rules.rate), line / 20);
    return line - tolerance;
}

int LineTransaction::owed() const
{
    if (m_end)
        return 0;
    return std::max(1, m_target - held());
}

bool LineTransaction::early(int length, nanoseconds at) const
{
    return m_rules.lineTiming && at < earliest(length);
}

bool LineTransaction::complete(const QByteArray &frame) const
{
    if (frame.size() >= m_length || isExceptionReply(m_request, frame) ||
        isAddressChangeAnswer(m_request, frame))
        return true;
    // A frame of the length its own first bytes give, sealed by a sound CRC, is all of it
    // (a reply of another byte count, an exception from another address): no silence is
    // waited for.
    const int length = frameLength(frame);
    return frame.size() == length && frameCrcSound(frame);
}

Verdict LineTransaction::judgeUnsound(const QByteArray &frame) const
{
    if (m_previous && judgeReply(*m_previous, frame).sound())
        return Verdict{VerdictKind::Late};
    return judgeReply(m_request, frame);
}

bool LineTransaction::isAdapterEcho(nanoseconds at) const
{
    if (m_rules.adapterEcho == LineSetting::On)
        return true;
    // A read's reply never equals its request.
    if (replyShape(m_request) != ReplyShape::WriteEcho)
        return true;
    // A write's reply does: two copies, or one sooner than a sensor could answer, tell.
    if (m_held.size() >= 2 * kRequestLength &&
        m_held.mid(kRequestLength, kRequestLength) == m_requestBytes)
        return true;
    return early(kRequestLength, at);
}

bool LineTransaction::skipEcho(nanoseconds at, Look look, QList<Piece> &out)
{
    if (m_echoSkipped || m_rules.adapterEcho == LineSetting::Off)
        return true;
    if (m_held.size() < kRequestLength) {
        // What came so far may be the start of the echo: wait for the rest of it, which an
        // adapter that hands bytes on in chunks holds back past a silence.
        if (look != Look::Deadline && m_requestBytes.startsWith(m_held)) {
            m_target = m_held.size() < std::min(kRequestLength, m_length)
                           ? std::min(kRequestLength, m_length)
                           : kRequestLength;
            return false;
        }
        return true;
    }
    if (m_held.startsWith(m_requestBytes) && isAdapterEcho(at)) {
        out.append(Piece{m_held.left(kRequestLength), Verdict{VerdictKind::Echo}, false});
        m_held.remove(0, kRequestLength);
        m_echoSkipped = true;
        m_target = firstOwed(m_request);
    }
    return true;
}

QList<LineTransaction::Piece> LineTransaction::take(const QByteArray &bytes, nanoseconds at,
                                                    Look look)
{
    QList<Piece> out;
    if (m_end)
        return out;
    m_held += bytes;
    while (!m_held.isEmpty()) {
        if (!skipEcho(at, look, out))
            return out;
        if (m_held.isEmpty())
            break;
        // A sound frame from the front, or after a few noise bytes.
        bool mayComplete = false;
        const int lastStart = std::min(kMaxNoise, int(m_held.size()) - 1);
        bool restarted = false;
        for (int start = 0; start <= lastStart && !restarted; ++start) {
            const QByteArray frame = m_held.mid(start);
            if (!complete(frame)) {
                if (look != Look::Deadline && !mayComplete && mayStartReply(m_request, frame)) {
                    mayComplete = true;
                    m_target = start + std::max(frameLength(frame), int(frame.size()) + 1);
                }
                continue;
            }
            const Verdict verdict = judgeReply(m_request, frame);
            if (!verdict.sound() && verdict.kind != VerdictKind::Exception)
                continue;
            if (start > 0)
                out.append(Piece{m_held.left(start), Verdict{VerdictKind::Noise}, false});
            m_held.clear();
            m_target = firstOwed(m_request);
            if (early(int(frame.size()), at)) {
                // Whole before the request and a reply could cross the line: another
                // request's reply, late, or the line's own echo; the wait goes on.
                out.append(Piece{frame, Verdict{VerdictKind::Early}, true});
                m_framed = true;
                restarted = true;
                continue;
            }
            out.append(Piece{frame, verdict, true});
            m_end = verdict.sound() ? End::Sound : End::Exception;
            return out;
        }
        if (restarted)
            continue;
        // Nothing sound: the held bytes are one frame once they cannot become one any more.
        const bool whole = complete(m_held) || look == Look::Deadline ||
                           (look == Look::Silence && frameCrcSound(m_held));
        if (!whole || (mayComplete && look == Look::Count))
            break;
        const Verdict verdict = judgeUnsound(m_held);
        out.append(Piece{m_held, verdict, true});
        m_held.clear();
        m_target = firstOwed(m_request);
        // Another request's reply, late, says nothing of this one's.
        m_framed = m_framed || verdict.kind != VerdictKind::Late;
    }
    if (look == Look::Deadline)
        m_end = m_framed ? End::Unsound : End::NoReply;
    return out;
}
