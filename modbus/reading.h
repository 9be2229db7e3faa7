#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// A value a sound reply gave, as a number: what it is, the register it came from, and the
// fixed point it is shown with. Shown as text only where it meets a reader: the window's
// fields, the files, the command line's output.
struct Reading {
    enum class Quantity {
        // What the measurement's four display slots show (kMeasured).
        Ph,
        Temperature, // degC
        Humidity,
        Pressure,
        Coefficient, // the range scaling coefficient
        AlkalineRaw, // the raw reading at the alkaline point
        AcidRaw,     // and at the acid point
        Address,     // the sensor's bus address
    };

    // The measurement's quantities in the order of its display slots, txtValue(0) to (3).
    static constexpr Quantity kMeasured[] = {Quantity::Ph, Quantity::Temperature,
                                             Quantity::Humidity, Quantity::Pressure};

    Quantity quantity = Quantity::Ph;
    // The value in steps of its last decimal shown: 700 with 2 decimals is 7.00.
    qint64 units = 0;
    int decimals = 0;
    int registerNumber = -1; // the register it was read from; -1 when the reply names none

    double value() const;
    // At least one digit before the point and exactly decimals after it, with a point
    // whatever the locale: "7.00", "0.025", "1234".
    QString text() const { return fixedPoint(units, decimals); }

    static QString fixedPoint(qint64 units, int decimals);

    bool operator==(const Reading &other) const = default;
};

// The readings of one reply, in the order its decoder made them.
using Readings = QList<Reading>;

// The reading of a quantity, if the reply gave one.
std::optional<Reading> readingOf(const Readings &readings, Reading::Quantity quantity);
// Its text, empty when there is none.
inline QString textOf(const std::optional<Reading> &reading)
{
    return reading ? reading->text() : QString();
}
