#pragma once

#include "modbus/exchange.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The values a measurement reply shows, named by the register each came from, as a script
// reads them: register 0 "ph", 1 "raw", 2 "temperature", 4 "coefficient", any other
// "register_N". The window names them by the display slot they land in instead (start 2 puts
// the temperature in the humidity box); the data log keeps the window's slots.
struct RegisterValue {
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

// The first register of every pair of a sound measurement reply to request, in order, as the
// window's decoder takes them.
QList<RegisterValue> registerValues(const Exchange &reply);
// The values of readings the window's decoder made, by the register each names.
QList<RegisterValue> registerValues(const Readings &readings);

// {"ph": 7.0, "temperature": 25.0}; and the plain line, "pH=7.00 temperature=25.00".
QJsonObject valuesObject(const QList<RegisterValue> &values);
QString valuesLine(const QList<RegisterValue> &values);
