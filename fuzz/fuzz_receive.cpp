// The receive handler with the real decoders, behind a headless form whose port stays closed,
// given each frame with the verdict judgeReply gives it.
//
// Input layout (the seed corpus follows it):
//   byte 0   request clicked first (closed port): 0 none, 1 cmdReadAdd, 2 cmdChangeID,
//            3 cmdSet(0), 4 comDoOnce, 5 cmdREADS, 6 cmdREAD(1), 7 cmdREAD(2)
//   byte 1   CmdType: 0..4 pick 0, 1, 2, 3, 5; any other value is taken as a signed byte
//   byte 2   ParamIndex, a signed byte
//   byte 3   RecvCount before the first event: 0 from zero, else just below the 32-bit wrap
//   lines    texts of txtStartID, txtSetID(0), txtSetID(1), txtsetValue(0), each ended by '\n'
//   events   until the end: [kind][length][length bytes]; an even kind is a receive event,
//            an odd one another event code (the kind itself, or 1011 for a lost device); a
//            receive event whose kind has bit 80 hex set gets the CRC of its bytes appended
// The request awaited is the one the click built (its echo), else a register read of
// address 1 for the kind: two registers for a measurement, one for a parameter.
#include "features/form/controller.h"
#include "features/form/headlessform.h"
#include "modbus/hex.h"
#include "serial/portnames.h"
#include "serial/settingsfile.h"
#include "text/fieldnumber.h"

#include "fuzzcheck.h"

#include <QCoreApplication>

#include <cstdint>
#include <limits>

namespace {

const qint16 kKinds[] = {ReplyKind::None, ReplyKind::Measurement, ReplyKind::ParameterRead,
                         ReplyKind::ParameterWrite, ReplyKind::DeviceAddress};

void clickFirst(Controller &c, quint8 which)
{
    switch (which % 8) {
    case 1:
        c.click("cmdReadAdd");
        break;
    case 2:
        c.click("cmdChangeID");
        break;
    case 3:
        c.click({"cmdSet", 0});
        break;
    case 4:
        c.click("comDoOnce");
        break;
    case 5:
        c.click("cmdREADS");
        break;
    case 6:
        c.click({"cmdREAD", 1});
        break;
    case 7:
        c.click({"cmdREAD", 2});
        break;
    default:
        break;
    }
}

bool isNumber(const QString &text)
{
    return fieldNumber(text).has_value();
}

SendBuf awaitedFrame(const TransactionState &state)
{
    SendBuf frame{};
    const QByteArray echo = QByteArray::fromHex(state.SendText.toLatin1());
    if (echo.size() == qsizetype(frame.size())) {
        std::copy(echo.begin(), echo.end(), frame.begin());
        return frame;
    }
    frame = {1, 3, 0, 0, 0, quint8(state.CmdType == ReplyKind::Measurement ? 2 : 1)};
    CrcRegister crc;
    sealFrame(frame, crc);
    return frame;
}

// The fields the decoders write.
QStringList decodedFields(const HeadlessForm &form)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << form.text({"txtValue", i});
    for (int i = 0; i < 3; ++i)
        texts << form.text({"txtsetValue", i});
    texts << form.text("txtStationID") << form.text({"txtSetID", 0});
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    // One controller for every input, brought back to the window's start each time: building
    // one (its port reads 255 environment variables) would cost more than the input.
    static const HeadlessForm pristine;
    static HeadlessForm form = pristine;
    static Controller c(form, SettingsFile(QStringLiteral("comm.set")), PortNames());
    c.click("cmdReadAdd"); // forgets whether the last request was an address change
    form = pristine;
    c.state() = TransactionState{};
    qsizetype pos = 4;
    form.setText("txtStartID", QString::fromUtf8(takeLine(in, &pos)));
    form.setText({"txtSetID", 0}, QString::fromUtf8(takeLine(in, &pos)));
    form.setText({"txtSetID", 1}, QString::fromUtf8(takeLine(in, &pos)));
    form.setText({"txtsetValue", 0}, QString::fromUtf8(takeLine(in, &pos)));

    clickFirst(c, quint8(in[0]));
    TransactionState &state = c.state();
    // An address change went out when its fields passed the checks: only then is the request
    // echo built (the state was cleared above).
    const bool changeSent = quint8(in[0]) % 8 == 2 && !state.SendText.isEmpty();
    const quint8 kind = quint8(in[1]);
    state.CmdType = kind < 5 ? kKinds[kind] : qint16(qint8(kind));
    state.ParamIndex = qint16(qint8(in[2]));
    state.RecvCount = in[3] ? std::numeric_limits<qint32>::max() - 2 : 0;
    state.awaitedRequest = awaitedFrame(state);

    ReceiveHandler &receiver = c.cycle().receiver();
    const qint16 cmdType = state.CmdType;
    while (pos + 2 <= in.size()) {
        const quint8 code = quint8(in[pos]);
        const qsizetype length = quint8(in[pos + 1]);
        QByteArray bytes = in.mid(pos + 2, length);
        pos += 2 + length;
        const int event = code % 2 == 0 ? ReceiveHandler::kEvReceive : code == 0xFF ? 1011 : code;
        if (event == ReceiveHandler::kEvReceive && (code & 0x80)) {
            const quint16 crc = crc16Modbus(reinterpret_cast<const quint8 *>(bytes.constData()),
                                            std::size_t(bytes.size()));
            bytes.append(char(crc & 0xFF)).append(char(crc >> 8));
        }
        const std::optional<SendBuf> awaited = state.awaitedRequest;
        const QStringList fieldsBefore = decodedFields(form);

        const qint32 countBefore = state.RecvCount;
        const QString dumpBefore = form.text("txtState");
        const Indicator indicatorBefore = form.indicator();
        const QString stationBefore = form.text("txtStationID");
        const QString setIdBefore = form.text({"txtSetID", 0});
        // The verdict the transaction would give this frame.
        const Verdict verdict =
            awaited ? judgeReply(*awaited, bytes) : Verdict{VerdictKind::Unexpected};
        receiver.handle(event, bytes, verdict);

        // Every event is counted, and the count shown, wrapping like a 32-bit counter.
        FUZZ_CHECK(state.RecvCount == qint32(quint32(countBefore) + 1u));
        FUZZ_CHECK(form.text("lblErrCounter") == QString::number(state.RecvCount));
        // The handler never changes the transaction it decodes for.
        FUZZ_CHECK(state.CmdType == cmdType);
        if (event != ReceiveHandler::kEvReceive || bytes.isEmpty()) {
            FUZZ_CHECK(form.text("txtState") == dumpBefore);
            FUZZ_CHECK(form.indicator() == indicatorBefore);
            continue;
        }
        FUZZ_CHECK(form.text("txtState") == dumpText(bytes));
        FUZZ_CHECK(form.text("txtState").size() == 3 * bytes.size());
        // Only the sound reply to the awaited request is decoded, and only once; anything
        // else leaves every decoded field as it was, and a waiting request stays yellow.
        const bool sound = verdict.sound();
        if (!sound) {
            FUZZ_CHECK(decodedFields(form) == fieldsBefore);
            FUZZ_CHECK(form.indicator() == (awaited ? Indicator::Yellow : indicatorBefore));
            continue;
        }
        // A sound reply holds its address, its function and what the request awaited.
        FUZZ_CHECK(bytes.size() >= 4 && quint8(bytes[1]) == (*awaited)[1]);
        FUZZ_CHECK(form.indicator() == Indicator::Connected);
        // What a decoder shows is always a number: the slots, the rows, the address.
        if (cmdType == ReplyKind::Measurement) {
            for (int i = 0; i < 4; ++i)
                FUZZ_CHECK(isNumber(form.text({"txtValue", i})));
        } else if (cmdType == ReplyKind::ParameterRead) {
            if (state.ParamIndex >= 0 && state.ParamIndex <= 2)
                FUZZ_CHECK(isNumber(form.text({"txtsetValue", state.ParamIndex})));
        } else if (cmdType == ReplyKind::DeviceAddress) {
            // The address is byte 3 of a reply, except in the echo (06 0B 00) answering an
            // address change, where byte 3 is the register's low byte and the new address is
            // byte 5. Both boxes show it; a reply cut short of it leaves both as they were.
            const bool changeEcho = changeSent && bytes.size() > 3 && quint8(bytes[1]) == 0x06 &&
                                    quint8(bytes[2]) == 0x0B && quint8(bytes[3]) == 0x00;
            const qsizetype at = changeEcho ? 5 : 3;
            if (at < bytes.size()) {
                const QString address = QString::number(quint8(bytes[at]));
                FUZZ_CHECK(form.text("txtStationID") == address);
                FUZZ_CHECK(form.text({"txtSetID", 0}) == address);
            } else {
                FUZZ_CHECK(form.text("txtStationID") == stationBefore);
                FUZZ_CHECK(form.text({"txtSetID", 0}) == setIdBefore);
            }
        } else {
            FUZZ_CHECK(form.text("txtStationID") == stationBefore);
        }
    }
    return 0;
}
