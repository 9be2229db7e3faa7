#include "features/form/calibration.h"

#include "features/form/badfields.h"

#include "features/form/fieldvalues.h"
#include "features/form/windowtexts.h"
#include "modbus/requestcycle.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace {
constexpr quint8 kWriteSingleRegister = 0x06;
constexpr quint8 kCoefficientRegisterHi = 0x0A; // register 0A04
constexpr quint8 kCoefficientRegisterLo = 0x04;
constexpr int kCoefficientOffset = 4; // coefficient: start + 4
constexpr int kPointOffset = 1;       // raw reading: start + 1, for both points
} // namespace

Calibration::Calibration(WindowFields &fields, RequestCycle &cycle)
    : m_fields(fields), m_cycle(cycle)
{
    m_cycle.receiver().registerDecoder(ReplyKind::ParameterRead,
                                       [this](const SendBuf &request, const QByteArray &b,
                                              Readings &r) { decode(request, b, r); });
}

std::optional<Request> Calibration::readRequest(int offset)
{
    const auto typed = numberIn(m_fields, Controls::txtFunID);
    const auto function = typed ? readFunctionCode(*typed) : std::nullopt;
    if (!function) {
        m_fields.messageBox(WindowTexts::kFunctionFormat);
        return std::nullopt;
    }
    Request request;
    request.cmdType = ReplyKind::ParameterRead;
    SendBuf &b = request.frame;
    b[0] = byteFloorOr0(m_fields, Controls::txtStationID);
    b[1] = *function;
    if (const auto start = numberIn(m_fields, Controls::txtStartID))
        b[3] = fitsByte(floorOf(*start) + offset).value_or(0);
    b[5] = 1;
    return request;
}

void Calibration::readCoefficient(std::optional<Allowance> allowance)
{
    // The coefficient's row is chosen only once the request is on its way.
    const auto request = readRequest(kCoefficientOffset);
    if (request && m_cycle.sendIfOpen(*request, allowance))
        m_cycle.state().ParamIndex = 0;
}

void Calibration::readPoint(int index, std::optional<Allowance> allowance)
{
    const auto request = readRequest(kPointOffset);
    if (!request)
        return;
    // The point's row is chosen before the port test, whatever it finds.
    m_cycle.state().ParamIndex = qint16(index);
    m_cycle.sendIfOpen(*request, allowance);
}

std::optional<quint16> Calibration::parameterWord(const QString &text)
{
    const auto typed = fieldNumber(text);
    if (!typed)
        return std::nullopt;
    // Beyond single precision the conversion is undefined; such a value fails the range check.
    if (std::fabs(*typed) > FLT_MAX)
        return std::nullopt;
    // The sensor's own arithmetic: single precision throughout, negatives wrapped by 65536.
    float v = float(*typed);
    if (v > 65535.0f || v < -65535.0f)
        return std::nullopt;
    v = v * 100.0f;
    if (v < 0)
        v = v + 65536.0f;
    const double word = roundHalfEven(double(v));
    if (!(word >= 0 && word <= 65535))
        return std::nullopt;
    return quint16(word);
}

void Calibration::writeParameter(int index, std::optional<Allowance> allowance)
{
    const auto word = parameterWord(m_fields.text(Controls::txtsetValue(index)));
    const auto address = fieldByteFloor(m_fields.text(Controls::txtStationID));
    if (!word || !address) {
        QList<Control> bad;
        if (!word)
            bad << Controls::txtsetValue(index);
        if (!address)
            bad << Control(Controls::txtStationID);
        nameBadFields(m_fields, bad);
        m_fields.messageBox(WindowTexts::kBadValue);
        return;
    }
    if (*address == 0) { // the broadcast address: every sensor on the bus would take it
        m_fields.messageBox(WindowTexts::kAddressRange);
        return;
    }
    Request request;
    request.cmdType = ReplyKind::ParameterWrite;
    request.frame = {*address,
                     kWriteSingleRegister,
                     kCoefficientRegisterHi,
                     quint8(kCoefficientRegisterLo + index),
                     quint8(*word >> 8),
                     quint8(*word & 0xFF)};
    request.recvLength = 6;
    m_cycle.echoThenSendIfOpen(request, allowance);
}

std::optional<float> Calibration::coefficient(double a, double b, double vh, double vl)
{
    // Only B is tested for the wrap, and the firmware adds 65535, not 65536.
    const double difference = b > 32768 ? (a + 65535) - b : a - b;
    // VH is truncated before the multiplication, VL after it.
    const double denominator = std::floor(vh) * 100 - std::floor(vl * 100);
    if (!(denominator >= INT32_MIN && denominator <= INT32_MAX))
        return std::nullopt;
    const std::int32_t whole = std::int32_t(denominator);
    if (whole == 0)
        return std::nullopt;
    const double quotient = difference / whole;
    if (!std::isfinite(quotient) || std::fabs(quotient) > FLT_MAX)
        return std::nullopt;
    return float(quotient);
}

QString Calibration::coefficientText(float value)
{
    // Seven significant digits: plain from 0.0001 up to seven integer digits, exponent form
    // outside them ("1.002004e-05", "2.004008e+07"), where a plain 20040080 would show a digit
    // that is not significant. Always a point, whatever the locale, so that the write reads
    // the field back. A tie in the last digit rounds away from zero. + 0.0 turns -0 into 0.
    return QString::number(double(value) + 0.0, 'g', 7);
}

void Calibration::computeCoefficient()
{
    const auto a = numberIn(m_fields, Controls::txtsetValue(1));
    const auto b = numberIn(m_fields, Controls::txtsetValue(2));
    const auto vh = numberIn(m_fields, Controls::txtVH);
    const auto vl = numberIn(m_fields, Controls::TXTVL);
    const auto result = (a && b && vh && vl) ? coefficient(*a, *b, *vh, *vl) : std::nullopt;
    m_computed = result;
    if (!result) {
        // A field that is no number, or else the two points together (equal readings or
        // buffers give no coefficient).
        QList<Control> bad;
        if (!a)
            bad << Controls::txtsetValue(1);
        if (!b)
            bad << Controls::txtsetValue(2);
        if (!vh)
            bad << Control(Controls::txtVH);
        if (!vl)
            bad << Control(Controls::TXTVL);
        if (bad.isEmpty())
            bad = {Controls::txtsetValue(1), Controls::txtsetValue(2), Control(Controls::txtVH),
                   Control(Controls::TXTVL)};
        nameBadFields(m_fields, bad);
        m_fields.messageBox(WindowTexts::kBadValue);
        return;
    }
    m_fields.setText(Controls::txtsetValue(0), coefficientText(*result));
}

Reading Calibration::rowReading(int row, quint16 word, int registerNumber)
{
    using Q = Reading::Quantity;
    const Q quantity = row == 0 ? Q::Coefficient : row == 1 ? Q::AlkalineRaw : Q::AcidRaw;
    // The firmware reports these words as flags: 1, 2, 4, 8.
    if (word >= 12 && word <= 15)
        return Reading{quantity, 1 << (word - 12), 0, registerNumber};
    // The coefficient: hundredths, shown with three decimals.
    if (row == 0)
        return Reading{quantity, word * 10, 3, registerNumber};
    return Reading{quantity, word, 0, registerNumber};
}

void Calibration::decode(const SendBuf &request, const QByteArray &RecvBuf, Readings &readings)
{
    const auto at = [&RecvBuf](int i) { return i < RecvBuf.size() ? quint8(RecvBuf[i]) : 0; };
    const quint16 word = quint16(at(3) * 256 + at(4));
    const int row = m_cycle.state().ParamIndex;
    if (row >= 0 && row <= 2)
        putDecoded(m_fields, readings, Controls::txtsetValue(row),
                   rowReading(row, word, 256 * request[2] + request[3]));
}
