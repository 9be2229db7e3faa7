/*
 * Judges received bytes against the six-byte request they should answer, and puts verdicts and
 * exception codes into words. The request's function code picks a reply shape, the shape gives the
 * awaited length, and judgeReply() tests the bytes against both. Exceptions and the address
 * change's own answer are recognised first, because their lengths differ from the awaited one.
 * mayStartReply() instead accepts a prefix, for bytes still arriving. No judgement is kept between
 * calls: each rests on the request and the bytes passed in.
 */
#include "modbus/verdict.h"

#include "modbus/crc16.h"
#include "modbus/hex.h"

#include <QCoreApplication>

namespace {

constexpr quint8 kAnyAddressQuery = 0xFA; // the address read every sensor answers
constexpr quint8 kAddressReadFunction = 0x25;
constexpr quint8 kExceptionFlag = 0x80;
constexpr quint8 kWriteSingleRegister = 0x06;
constexpr quint8 kAddressRegisterHi = 0x0B; // the address change's register, 0B00 hex

// The index must be below the size, so callers test the length or a CRC first. The cast matters
// where char is signed: byte 83 hex would otherwise compare as a negative number.
quint8 at(const QByteArray &b, qsizetype i)
{
    return quint8(b[i]);
}

// The last two bytes of the first length bytes are their CRC, low byte first.
bool crcSound(const QByteArray &b, qsizetype length)
{
    // Address, function and two CRC bytes make 4, the least that can pass. A true result therefore
    // also proves that bytes 0 and 1 exist, which judgeReply() relies on.
    if (length < 4 || length > b.size())
        return false;
    const quint16 crc =
        crc16Modbus(reinterpret_cast<const quint8 *>(b.constData()), std::size_t(length - 2));
    // A CRC of 1234 hex must end the frame as 34 12.
    return at(b, length - 2) == quint8(crc & 0xFF) && at(b, length - 1) == quint8(crc >> 8);
}

bool addressMatches(const SendBuf &request, quint8 address)
{
    return request[0] == kAnyAddressQuery || address == request[0];
}

} // namespace

QString Verdict::word() const
{
    switch (kind) {
    case VerdictKind::Sound:
        return QStringLiteral("ok");
    case VerdictKind::Crc:
        return QStringLiteral("crc");
    case VerdictKind::Address:
        return QStringLiteral("address");
    case VerdictKind::Function:
        return QStringLiteral("function");
    case VerdictKind::Length:
        return QStringLiteral("length");
    case VerdictKind::Exception:
        return QStringLiteral("exception:") + FormatHex(exceptionCode);
    case VerdictKind::Echo:
        return QStringLiteral("echo");
    case VerdictKind::Noise:
        return QStringLiteral("noise");
    case VerdictKind::Early:
        return QStringLiteral("early");
    case VerdictKind::Late:
        return QStringLiteral("late");
    case VerdictKind::NoReply:
        return QStringLiteral("none");
    case VerdictKind::MbapProtocol:
        return QStringLiteral("mbap-protocol");
    case VerdictKind::MbapLength:
        return QStringLiteral("mbap-length");
    case VerdictKind::OtherTransaction:
        return QStringLiteral("transaction");
    case VerdictKind::LinkUp:
        return QStringLiteral("link-up");
    case VerdictKind::LinkDown:
        return QStringLiteral("link-down");
    case VerdictKind::DeviceLost:
        return QStringLiteral("lost");
    case VerdictKind::NotWritten:
        return QStringLiteral("not-written");
    case VerdictKind::Unexpected:
        break;
    }
    // Reached by Unexpected, and by a value outside the enumeration.
    return QStringLiteral("unexpected");
}

// The standard names, said in the locale's language.
class ExceptionName {
    // Gives tr() to a class that is no QObject; the class name is the translation context, so
    // renaming it orphans existing translations.
    Q_DECLARE_TR_FUNCTIONS(ExceptionName)
};

QString exceptionName(quint8 code)
{
    switch (code) {
    case 0x01:
        return ExceptionName::tr("illegal function");
    case 0x02:
        return ExceptionName::tr("illegal data address");
    case 0x03:
        return ExceptionName::tr("illegal data value");
    case 0x04:
        return ExceptionName::tr("device failure");
    case 0x05:
        return ExceptionName::tr("acknowledge");
    case 0x06:
        return ExceptionName::tr("device busy");
    case 0x0A:
        return ExceptionName::tr("gateway path unavailable");
    case 0x0B:
        return ExceptionName::tr("gateway target device failed to respond");
    default:
        return ExceptionName::tr("code %1").arg(code);
    }
}

bool isTransientException(quint8 code)
{
    return code == 0x05 || code == 0x06;
}

bool isRefusal(VerdictKind kind)
{
    return kind == VerdictKind::MbapProtocol || kind == VerdictKind::MbapLength ||
           kind == VerdictKind::OtherTransaction;
}

bool isGatewayException(quint8 code)
{
    return code == 0x0A || code == 0x0B;
}

ReplyShape replyShape(const SendBuf &request)
{
    if (request[1] == kWriteSingleRegister)
        return ReplyShape::WriteEcho;
    if (request[1] == kAddressReadFunction)
        return ReplyShape::AddressRead;
    // Every function code but 06 and 25 hex lands here, so byte 5 of such a request is taken as a
    // register count.
    return ReplyShape::RegisterRead;
}

int awaitedLength(const SendBuf &request)
{
    switch (replyShape(request)) {
    case ReplyShape::RegisterRead:
        // Address, function, byte count and CRC take 5 bytes, and each register 2: a read of 2
        // registers awaits 9.
        return 2 * request[5] + 5;
    case ReplyShape::WriteEcho:
        return 8;
    case ReplyShape::AddressRead:
        break;
    }
    return 6;
}

bool isAddressChangeRequest(const SendBuf &request)
{
    return replyShape(request) == ReplyShape::WriteEcho && request[2] == kAddressRegisterHi &&
           request[3] == 0x00;
}

bool isAddressChangeAnswer(const SendBuf &request, const QByteArray &bytes)
{
    // The size is tested before any byte is read. Changing address 01 to 05 is answered by 01 25
    // 01 05 or 05 25 01 05, each with its CRC.
    return isAddressChangeRequest(request) && bytes.size() == kAddressChangeAnswerLength &&
           crcSound(bytes, kAddressChangeAnswerLength) &&
           (at(bytes, 0) == request[0] || at(bytes, 0) == request[5]) &&
           at(bytes, 1) == kAddressReadFunction && at(bytes, 2) == 0x01 &&
           at(bytes, 3) == request[5];
}

bool isExceptionReply(const SendBuf &request, const QByteArray &bytes)
{
    // The length must be exact: an exception with stray bytes behind it does not match. Function
    // 03 is refused as 83 hex.
    return bytes.size() == kExceptionLength && crcSound(bytes, kExceptionLength) &&
           addressMatches(request, at(bytes, 0)) &&
           at(bytes, 1) == quint8(request[1] | kExceptionFlag);
}

bool mayStartReply(const SendBuf &request, const QByteArray &bytes)
{
    // The address change's own answer comes with the address read's function code, from the
    // old address or the new.
    const bool addressChange = isAddressChangeRequest(request);
    if (!bytes.isEmpty() && !addressMatches(request, at(bytes, 0)) &&
        !(addressChange && at(bytes, 0) == request[5]))
        return false;
    // With no bytes, or a fitting address alone, the answer is yes, since nothing yet speaks
    // against a reply.
    return bytes.size() < 2 || at(bytes, 1) == request[1] ||
           (addressChange && at(bytes, 1) == kAddressReadFunction) ||
           at(bytes, 1) == quint8(request[1] | kExceptionFlag);
}

bool frameCrcSound(const QByteArray &bytes)
{
    return crcSound(bytes, bytes.size());
}

Verdict judgeReply(const SendBuf &request, const QByteArray &reply)
{
    // Must precede the shape tests: a write's exception has 5 bytes and would be judged Length
    // there, a read's would fail as Function.
    if (isExceptionReply(request, reply))
        return Verdict{VerdictKind::Exception, at(reply, 2)};
    // Its 6 bytes would fall short of the 8 of the write's echo below.
    if (isAddressChangeAnswer(request, reply))
        return Verdict{VerdictKind::Sound};
    const qsizetype size = reply.size();
    if (replyShape(request) == ReplyShape::WriteEcho) {
        // The Modbus echo: the request's own bytes, its CRC included; until that CRC came and
        // is sound, nothing confirms the write.
        if (size < 8)
            return Verdict{VerdictKind::Length};
        // Taken over the first 8 bytes, not the whole reply, so a sound echo with 2 stray bytes
        // behind it gets as far as the Length verdict at the end.
        if (!crcSound(reply, 8))
            return Verdict{VerdictKind::Crc};
        // Compared directly, without the FA hex exemption that reads have.
        if (at(reply, 0) != request[0])
            return Verdict{VerdictKind::Address};
        if (at(reply, 1) != request[1])
            return Verdict{VerdictKind::Function};
        // Another register or value is not this request's echo.
        for (int i = 2; i < 6; ++i)
            if (at(reply, i) != request[i])
                return Verdict{VerdictKind::Length};
        return Verdict{size <= 8 ? VerdictKind::Sound : VerdictKind::Length};
    }
    const int awaited = awaitedLength(request);
    // Cut short: what came cannot be the reply, whatever its bytes; an exception's shape with
    // a broken CRC is a corrupt exception.
    const bool exceptionShape =
        size == kExceptionLength && at(reply, 1) == quint8(request[1] | kExceptionFlag);
    // With 9 bytes awaited, 7 without a sound CRC are Length, while 01 83 02 and a wrong CRC go on
    // to be judged Crc. A short frame whose CRC is sound goes on too, so a wrong address or
    // function is named before its length.
    if (size < awaited && !crcSound(reply, size) && !exceptionShape)
        return Verdict{VerdictKind::Length};
    // A sound frame followed by stray bytes still has a sound CRC at its own end.
    if (!crcSound(reply, size) && !crcSound(reply, awaited))
        return Verdict{VerdictKind::Crc};
    if (!addressMatches(request, at(reply, 0)))
        return Verdict{VerdictKind::Address};
    if (at(reply, 1) != request[1])
        return Verdict{VerdictKind::Function};
    if (size != awaited)
        return Verdict{VerdictKind::Length};
    // The length alone is not enough: the frame's own byte count must agree, 4 for 2 registers.
    if (replyShape(request) == ReplyShape::RegisterRead && at(reply, 2) != 2 * request[5])
        return Verdict{VerdictKind::Length};
    return Verdict{VerdictKind::Sound};
}
