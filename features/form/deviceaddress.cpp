#include "features/form/deviceaddress.h"

#include "features/form/fieldvalues.h"
#include "features/form/windowtexts.h"
#include "modbus/requestcycle.h"

#include <optional>

namespace {
constexpr quint8 kBroadcastQuery = 0xFA; // every sensor answers this address read
constexpr quint8 kReadAddressFunction = 0x25;
constexpr quint8 kWriteSingleRegister = 0x06;
constexpr quint8 kAddressRegisterHi = 0x0B; // register 0B00
} // namespace

DeviceAddress::DeviceAddress(WindowFields &fields, RequestCycle &cycle)
    : m_fields(fields), m_cycle(cycle)
{
    m_cycle.receiver().registerDecoder(ReplyKind::DeviceAddress,
                                       [this](const SendBuf &request, const QByteArray &b,
                                              Readings &r) { decode(request, b, r); });
}

void DeviceAddress::readAddress(std::optional<Allowance> allowance)
{
    Request request;
    request.cmdType = ReplyKind::DeviceAddress;
    request.frame = {kBroadcastQuery, kReadAddressFunction, 0x02, 0x00, 0x00, 0x01};
    m_cycle.echoThenSendIfOpen(request, allowance);
}

std::optional<Request> DeviceAddress::buildChange()
{
    const auto from = numberIn(m_fields, Controls::txtSetID(0));
    if (!from) {
        m_fields.messageBox(WindowTexts::kFromFormat);
        return std::nullopt;
    }
    const auto to = numberIn(m_fields, Controls::txtSetID(1));
    if (!to) {
        m_fields.messageBox(WindowTexts::kToFormat);
        return std::nullopt;
    }
    const double current = floorOf(*from);
    const double target = floorOf(*to);
    if (current < 1 || target < 1) {
        m_fields.messageBox(WindowTexts::kAddressRange);
        return std::nullopt;
    }
    if (target > 35) {
        m_fields.messageBox(WindowTexts::kTargetRange);
        return std::nullopt;
    }
    if (current > 255) { // no address byte holds it
        m_fields.messageBox(WindowTexts::kAddressRange);
        return std::nullopt;
    }
    Request request;
    request.cmdType = ReplyKind::DeviceAddress;
    request.frame = {quint8(current), kWriteSingleRegister, kAddressRegisterHi, 0x00, 0x00,
                     quint8(target)};
    request.recvLength = 6;
    return request;
}

void DeviceAddress::changeAddress(std::optional<Allowance> allowance)
{
    if (const auto request = buildChange())
        m_cycle.echoThenSendIfOpen(*request, allowance);
}

void DeviceAddress::decode(const SendBuf &request, const QByteArray &RecvBuf, Readings &readings)
{
    const auto at = [&RecvBuf](qsizetype i) -> std::optional<quint8> {
        return i < RecvBuf.size() ? std::optional<quint8>(quint8(RecvBuf[i])) : std::nullopt;
    };
    // A sensor answers the change with the echo of the request; its new address is the
    // written value (byte 5), not byte 3, which there is the register's low byte.
    const bool changeEcho = request[1] == kWriteSingleRegister && at(1) == kWriteSingleRegister &&
                            at(2) == kAddressRegisterHi && at(3) == quint8(0x00);
    // A byte the reply does not hold: both boxes keep their text.
    const auto address = at(changeEcho ? 5 : 3);
    if (!address)
        return;
    const Reading reading{Reading::Quantity::Address, *address, 0,
                          changeEcho ? 256 * request[2] + request[3] : -1};
    putDecoded(m_fields, readings, Controls::txtSetID(0), reading);
    // The address of every later request too.
    m_fields.setText(Controls::txtStationID, reading.text());
}
