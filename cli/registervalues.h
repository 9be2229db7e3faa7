#pragma once

#include "modbus/exchange.h"
#include "modbus/registervalue.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The first register of every pair of a sound measurement reply to request, in order, as the
// window's decoder takes them.
QList<RegisterValue> registerValues(const Exchange &reply);
// The values of readings the window's decoder made, by the register each names.
QList<RegisterValue> registerValues(const Readings &readings);

// {"ph": 7.0, "temperature": 25.0}; and the plain line, "pH=7.00 temperature=25.00".
QJsonObject valuesObject(const QList<RegisterValue> &values);
QString valuesLine(const QList<RegisterValue> &values);
