#include "cli/registervalues.h"

#include "cli/clitext.h"

namespace {

// The sensor's register map, as far as it is known.
constexpr int kPh = 0;
constexpr int kRaw = 1;
constexpr int kTemperature = 2;
constexpr int kCoefficient = 4;

} // namespace

QString RegisterValue::key() const
{
    switch (registerNumber) {
    case kPh:
        return QStringLiteral("ph");
    case kRaw:
        return QStringLiteral("raw");
    case kTemperature:
        return QStringLiteral("temperature");
    case kCoefficient:
        return QStringLiteral("coefficient");
    default:
        return QStringLiteral("register_%1").arg(registerNumber);
    }
}

double RegisterValue::value() const
{
    switch (registerNumber) {
    case kPh:
    case kCoefficient:
        return word / 100.0;
    case kTemperature: // below zero in two's complement
        return qint16(word) / 100.0;
    default:
        return word;
    }
}

QString RegisterValue::text() const
{
    switch (registerNumber) {
    case kPh:
    case kCoefficient:
        return Reading::fixedPoint(word, 2);
    case kTemperature:
        return Reading::fixedPoint(qint16(word), 2);
    default:
        return QString::number(word);
    }
}

QList<RegisterValue> registerValues(const Exchange &reply)
{
    QList<RegisterValue> values;
    const QByteArray &b = reply.bytes;
    if (b.size() < 3)
        return values;
    const int start = 256 * reply.request[2] + reply.request[3];
    const int count = quint8(b[2]);
    // A step of 4 bytes: registers 0, 2, 4 ... of the block.
    for (int i = 3, k = 0; i <= count + 1 && i + 1 < b.size(); i += 4, ++k)
        values.append({start + 2 * k, quint16(quint8(b[i]) << 8 | quint8(b[i + 1]))});
    return values;
}

QList<RegisterValue> registerValues(const Readings &readings)
{
    QList<RegisterValue> values;
    for (const Reading &r : readings)
        if (r.registerNumber >= 0)
            values.append({r.registerNumber, quint16(r.units)});
    return values;
}

QJsonObject valuesObject(const QList<RegisterValue> &values)
{
    QJsonObject object;
    for (const RegisterValue &v : values)
        object.insert(v.key(), v.value());
    return object;
}

QString valuesLine(const QList<RegisterValue> &values)
{
    QStringList parts;
    for (const RegisterValue &v : values)
        parts << (v.registerNumber == kPh ? QStringLiteral("pH") : v.key()) + QLatin1Char('=') +
                     v.text();
    return parts.isEmpty() ? Cli::tr("(no register shown)") : parts.join(QLatin1Char(' '));
}
