/*
 * Reads a sensor's bus address or writes a new one, and shows the address from the reply. Both
 * requests go through the transport under the same reply kind, so one decoder serves both.
 * Whichever request fills its frame last sets m_lastWasChange, which tells the decoder where to
 * look for the address.
 */
#include "features/deviceaddress.h"

#include "features/fieldvalues.h"
#include "modbus/transport.h"

#include <optional>

namespace {
constexpr quint8 kBroadcastQuery = 0xFA; // every sensor answers this address read
constexpr quint8 kReadAddressFunction = 0x25;
constexpr quint8 kWriteSingleRegister = 0x06;
constexpr quint8 kAddressRegisterHi = 0x0B; // register 0B00
const QString kRange = QStringLiteral("请指定正确的设备地址，正确值范围为1-35");
} // namespace

DeviceAddress::DeviceAddress(WindowFields &fields, Transport &transport)
    : m_fields(fields), m_transport(transport)
{
    // The decoder captures this, so the object must outlive any reply the receiver hands to it.
    m_transport.receiver().registerDecoder(ReplyKind::DeviceAddress,
                                           [this](const QByteArray &b) { decode(b); });
}

void DeviceAddress::readAddress()
{
    RequestB request;
    request.cmdType = ReplyKind::DeviceAddress;
    request.fill = [this](SendBuf &b) {
        m_lastWasChange = false;
        b[0] = kBroadcastQuery;
        b[1] = kReadAddressFunction;
        b[2] = 0x02;
        b[5] = 0x01;
    };
    m_transport.sequenceB(request);
}

void DeviceAddress::changeAddress()
{
    double current = 0;
    double target = 0;
    RequestB request;
    request.cmdType = ReplyKind::DeviceAddress;
    // validate stores current and target for fill to use. Both lambdas hold these locals by
    // reference, so they must not be called after changeAddress returns.
    request.validate = [&] {
        const auto from = numberIn(m_fields, Control("txtSetID", 0));
        if (!from) {
            m_fields.messageBox(QStringLiteral("你输入的原设备地址格式有误!"));
            return false;
        }
        const auto to = numberIn(m_fields, Control("txtSetID", 1));
        if (!to) {
            m_fields.messageBox(QStringLiteral("你输入的目标设备地址格式有误!"));
            return false;
        }
        // The limits apply to the floored values that enter the frame: 35.9 passes as 35, 0.5 is
        // refused as 0.
        current = floorOf(*from);
        target = floorOf(*to);
        if (current < 1 || target < 1) {
            m_fields.messageBox(kRange);
            return false;
        }
        // Only the target is held to 35. A sensor now at 36 to 255 can still be addressed and
        // moved into the range.
        if (target > 35) {
            m_fields.messageBox(kRange + QLatin1Char('!'));
            return false;
        }
        if (current > 255) { // no address byte holds it
            m_fields.messageBox(kRange);
            return false;
        }
        return true;
    };
    request.fill = [&](SendBuf &b) {
        m_lastWasChange = true;
        b[0] = quint8(current);
        b[1] = kWriteSingleRegister;
        b[2] = kAddressRegisterHi;
        b[5] = quint8(target);
    };
    request.recvLength = 6;
    m_transport.sequenceB(request);
}

void DeviceAddress::decode(const QByteArray &RecvBuf)
{
    // A missing byte gives nullopt, which equals no number, so a truncated reply can't pass as a
    // change echo.
    const auto at = [&RecvBuf](qsizetype i) -> std::optional<quint8> {
        return i < RecvBuf.size() ? std::optional<quint8>(quint8(RecvBuf[i])) : std::nullopt;
    };
    // A sensor answers the change with the echo of the request; its new address is the
    // written value (byte 5), not byte 3, which there is the register's low byte.
    const bool changeEcho = m_lastWasChange && at(1) == kWriteSingleRegister &&
                            at(2) == kAddressRegisterHi && at(3) == quint8(0x00);
    // A byte the reply does not hold: both boxes keep their text.
    const auto address = at(changeEcho ? 5 : 3);
    if (!address)
        return;
    // For a change from 1 to 7 the echo 01 06 0B 00 00 07 gives 7 from byte 5; byte 3 would give
    // 0.
    const QString text = QString::number(*address);
    m_fields.setText(Control("txtSetID", 0), text);
    m_fields.setText("txtStationID", text);
}
