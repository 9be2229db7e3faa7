/*
 * Turns a verdict on a reply or on the link into the words shown to the operator. Each kind maps
 * to one text of WindowTexts, looked up at the call and so in the interface's current language.
 * Only an exception carries more: its code, and a name for that code from exceptionText().
 */
#include "features/form/verdicttext.h"

#include "features/form/windowtexts.h"
#include "modbus/hex.h"

namespace {

// Codes without a name of their own fall to a text with the decimal number, so 0x10 reads as code
// 16.
QString exceptionText(quint8 code)
{
    switch (code) {
    case 0x01:
        return WindowTexts::kExceptionIllegalFunction();
    case 0x02:
        return WindowTexts::kExceptionIllegalAddress();
    case 0x03:
        return WindowTexts::kExceptionIllegalValue();
    case 0x04:
        return WindowTexts::kExceptionDeviceFailure();
    case 0x0A:
        return WindowTexts::kExceptionGatewayPath();
    case 0x0B:
        return WindowTexts::kExceptionGatewayTarget();
    default:
        return WindowTexts::kExceptionOther().arg(code);
    }
}

} // namespace

QString verdictText(const Verdict &verdict)
{
    switch (verdict.kind) {
    case VerdictKind::Sound:
        return WindowTexts::kVerdictSound();
    case VerdictKind::Crc:
        return WindowTexts::kVerdictCrc();
    case VerdictKind::Address:
        return WindowTexts::kVerdictAddress();
    case VerdictKind::Function:
        return WindowTexts::kVerdictFunction();
    case VerdictKind::Length:
        return WindowTexts::kVerdictLength();
    case VerdictKind::Exception:
        // Code 0x02 gives "02" for %1 and the illegal address text for %2. Both are filled in one
        // arg() call, so the second is not searched for placeholders left by the first.
        return WindowTexts::kVerdictException().arg(FormatHex(verdict.exceptionCode),
                                                    exceptionText(verdict.exceptionCode));
    case VerdictKind::Echo:
        return WindowTexts::kVerdictEcho();
    case VerdictKind::Noise:
        return WindowTexts::kVerdictNoise();
    case VerdictKind::Early:
        return WindowTexts::kVerdictEarly();
    case VerdictKind::Late:
        return WindowTexts::kVerdictLate();
    case VerdictKind::NoReply:
        return WindowTexts::kVerdictNoReply();
    case VerdictKind::MbapProtocol:
        return WindowTexts::kVerdictMbapProtocol();
    case VerdictKind::MbapLength:
        return WindowTexts::kVerdictMbapLength();
    case VerdictKind::OtherTransaction:
        return WindowTexts::kVerdictOtherTransaction();
    case VerdictKind::LinkUp:
        return WindowTexts::kVerdictLinkUp();
    case VerdictKind::LinkDown:
        return WindowTexts::kVerdictLinkDown();
    case VerdictKind::DeviceLost:
        return WindowTexts::kVerdictDeviceLost();
    case VerdictKind::NotWritten:
        return WindowTexts::kVerdictNotWritten();
    case VerdictKind::Unexpected:
        // Shares the return below with any value outside the enumeration. Having no default lets a
        // compiler warn when a new kind lacks its case.
        break;
    }
    return WindowTexts::kVerdictUnexpected();
}
