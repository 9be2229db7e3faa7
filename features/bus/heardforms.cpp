/*
 * Turns one heard frame into a JSON object, a text line or a CSV row, with the time, hex bytes and
 * verdict word taken from the same calls in each so that the forms agree. The functions keep no
 * state and can be called in any order. The text line and the CSV row get a read's registers from
 * valuesText, while the JSON builds its own object from value() instead of text().
 */
#include "features/bus/heardforms.h"

#include "files/exchangecsv.h"

#include <QJsonArray>

namespace HeardForms {

namespace {

bool hasHeader(const HeardFrame &h)
{
    // Asked before address() and function() are used here: a frame of one byte has no second byte
    // to give a function code.
    return h.frame.role != FrameRole::Noise && h.frame.bytes.size() >= 2;
}

// One decimal, so 2.14 becomes "2.1"; empty when the frame has no latency.
QString latencyText(const HeardFrame &h)
{
    return h.frame.latencyMs ? QString::number(*h.frame.latencyMs, 'f', 1) : QString();
}

} // namespace

QJsonObject json(const HeardFrame &h)
{
    const BusFrame &f = h.frame;
    QJsonObject o;
    o[QStringLiteral("seq")] = f.seq;
    o[QStringLiteral("time")] = ExchangeCsv::isoTime(h.wallMs(), h.utcOffsetS);
    o[QStringLiteral("role")] = roleWord(f.role);
    if (hasHeader(h)) {
        o[QStringLiteral("address")] = f.address();
        o[QStringLiteral("function")] = f.function();
    }
    o[QStringLiteral("hex")] = ExchangeCsv::hexBytes(f.bytes);
    o[QStringLiteral("verdict")] = f.verdict.word();
    if (f.answers) {
        o[QStringLiteral("answers")] = *f.answers;
        // Tenths of a millisecond: what a read's time tells.
        o[QStringLiteral("latency_ms")] = std::round(*f.latencyMs * 10) / 10;
    }
    // Without values the key is left out, so whoever reads the object has to test for it.
    if (!h.values.isEmpty()) {
        QJsonObject values;
        for (const RegisterValue &v : h.values)
            values[v.key()] = v.value();
        o[QStringLiteral("values")] = values;
    }
    return o;
}

QString text(const HeardFrame &h)
{
    const BusFrame &f = h.frame;
    // The four strings go in with one arg call, so a percent sign inside one of them is not taken
    // for a place marker.
    QString line = QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(f.seq)
                       .arg(ExchangeCsv::isoTime(h.wallMs(), h.utcOffsetS), roleWord(f.role),
                            f.verdict.word(), ExchangeCsv::hexBytes(f.bytes));
    if (f.answers)
        line += QStringLiteral(" answers=%1 latency_ms=%2").arg(*f.answers).arg(latencyText(h));
    if (!h.values.isEmpty())
        line += QLatin1Char(' ') + valuesText(h);
    return line;
}

QString valuesText(const HeardFrame &h)
{
    QStringList parts;
    for (const RegisterValue &v : h.values)
        parts << v.key() + QLatin1Char('=') + v.text();
    return parts.join(QLatin1Char(' '));
}

QString csvHeader()
{
    return QStringLiteral("seq,time,role,address,function,hex,verdict,answers,latency_ms,values");
}

QString csvRow(const HeardFrame &h)
{
    const BusFrame &f = h.frame;
    QStringList row;
    // A field the frame lacks is still appended as an empty string, which keeps the ten columns in
    // step with csvHeader; a change to the order or number of fields has to be made in both.
    row << QString::number(f.seq) << ExchangeCsv::isoTime(h.wallMs(), h.utcOffsetS)
        << roleWord(f.role) << (hasHeader(h) ? QString::number(f.address()) : QString())
        << (hasHeader(h) ? QString::number(f.function()) : QString())
        << ExchangeCsv::hexBytes(f.bytes) << f.verdict.word()
        << (f.answers ? QString::number(*f.answers) : QString()) << latencyText(h)
        << ExchangeCsv::field(valuesText(h));
    return row.join(QLatin1Char(','));
}

} // namespace HeardForms
