#include "features/bus/heardframe.h"

#include "modbus/reading.h"

#include <cmath>

namespace {

NamedValue valueOf(int reg, quint16 word)
{
    switch (reg) {
    case 0:
        return {QStringLiteral("ph"), word, 2}; // pH x 100
    case 1:
        return {QStringLiteral("raw"), word, 0}; // the probe's raw reading
    case 2:
        return {QStringLiteral("temperature"), qint16(word), 2}; // degC x 100, signed
    case 4:
        return {QStringLiteral("coefficient"), word, 2}; // the range scaling coefficient x 100
    default:
        return {QStringLiteral("register_%1").arg(reg), word, 0};
    }
}

} // namespace

double NamedValue::value() const
{
    return double(units) / std::pow(10.0, decimals);
}

QString NamedValue::text() const
{
    return Reading::fixedPoint(units, decimals);
}

QList<NamedValue> registerValues(const QByteArray &request, const QByteArray &reply)
{
    QList<NamedValue> values;
    if (request.size() != 8 || reply.size() < 5)
        return values;
    const quint8 function = quint8(request[1]);
    if ((function != 3 && function != 4) || quint8(reply[1]) != function)
        return values;
    const int start = (quint8(request[2]) << 8) | quint8(request[3]);
    const int count = (quint8(request[4]) << 8) | quint8(request[5]);
    if (quint8(reply[2]) != 2 * count || reply.size() != 5 + 2 * count)
        return values;
    for (int k = 0; k < count; ++k) {
        const quint16 word = quint16((quint8(reply[3 + 2 * k]) << 8) | quint8(reply[4 + 2 * k]));
        values << valueOf(start + k, word);
    }
    return values;
}
