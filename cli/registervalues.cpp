/*
 * Turns a measurement reply, or readings already decoded, into a list of register values, and such
 * a list into a JSON object or a line of text.
 */
#include "cli/registervalues.h"

#include "cli/clitext.h"

QList<RegisterValue> registerValues(const Exchange &reply)
{
    QList<RegisterValue> values;
    const QByteArray &b = reply.bytes;
    if (b.size() < 3)
        return values;
    const int start = 256 * reply.request[2] + reply.request[3];
    // Both bytes of a value must lie within the counted data and the frame: a count of 8 takes
    // bytes 3-4 and 7-8, for registers start and start + 2.
    const int count = quint8(b[2]);
    // A step of 4 bytes: registers 0, 2, 4 ... of the block.
    for (int i = 3, k = 0; i <= count + 1 && i + 1 < b.size(); i += 4, ++k)
        values.append({start + 2 * k, quint16(quint8(b[i]) << 8 | quint8(b[i + 1]))});
    return values;
}

QList<RegisterValue> registerValues(const Readings &readings)
{
    // Readings with a negative register number are left out.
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
        parts << (v.registerNumber == RegisterValue::kPh ? QStringLiteral("pH") : v.key()) +
                     QLatin1Char('=') + v.text();
    return parts.isEmpty() ? Cli::tr("(no register shown)") : parts.join(QLatin1Char(' '));
}
