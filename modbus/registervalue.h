#pragma once

#include <QString>
#include <QtGlobal>

// The values a measurement reply shows, named by the register each came from, as a script
// reads them: register 0 "ph", 1 "raw", 2 "temperature", 4 "coefficient", any other
// "register_N". The window names them by the display slot they land in instead (start 2 puts
// the temperature in the humidity box); the data log keeps the window's slots.
struct RegisterValue {
    // The sensor's register map, as far as it is known.
    static constexpr int kPh = 0;
    static constexpr int kRaw = 1;
    static constexpr int kTemperature = 2;
    static constexpr int kCoefficient = 4;

    int registerNumber = 0;
    quint16 word = 0;

    // "ph" and the others, the JSON key.
    QString key() const;
    // The register's number: pH and temperature (signed) in hundredths, the coefficient in
    // hundredths, the raw reading and any other register as the word is.
    double value() const;
    // "7.00", "-5.25", "1500".
    QString text() const;
};
