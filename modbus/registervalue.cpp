/*
 * Names one register word and scales it by its register number; value() and text() pick the same
 * scaling for each register, so a change to one needs the other.
 */
#include "modbus/registervalue.h"

#include "modbus/reading.h"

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
        // The cast comes before the division: word 65011 becomes -525, hence -5.25, where the
        // unsigned word would give 650.11.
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
    // The raw reading lands here too, unscaled and unsigned.
    default:
        return QString::number(word);
    }
}
