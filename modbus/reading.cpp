/*
 * Turns scaled integers into decimal numbers and text by integer arithmetic, and looks a quantity
 * up in a reply's readings.
 */
#include "modbus/reading.h"

namespace {

// Gives 1 for zero or negative decimals; 18 is the most a qint64 can hold.
qint64 powerOfTen(int decimals)
{
    qint64 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

} // namespace

double Reading::value() const
{
    // One division of two exact numbers: the double nearest the decimal the text shows.
    return double(units) / double(powerOfTen(decimals));
}

QString Reading::fixedPoint(qint64 units, int decimals)
{
    if (decimals <= 0)
        return QString::number(units);
    const qint64 scale = powerOfTen(decimals);
    // The sign is split off because -25 with 2 decimals divides to 0, which would lose it; the
    // remainder, zero-padded, completes "-0.25".
    const qint64 magnitude = units < 0 ? -units : units;
    return (units < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / scale) +
           QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
}

std::optional<Reading> readingOf(const Readings &readings, Reading::Quantity quantity)
{
    for (const Reading &r : readings)
        if (r.quantity == quantity)
            return r;
    return std::nullopt;
}
