#pragma once

#include "sim/faults.h"
#include "sim/sensormodel.h"

#include <QString>
#include <QStringList>

// The simulator's controls, shared by its start options and the command lines it reads
// while running:
//   ph 7.00 | temp 25.0 | point alkaline|acid|sample | raw N | raw off
//   address N[,M...] | coef 1.00 (the coefficient, stored as x 100) | noise N
//   fault KIND P | fault KIND-count N | fault delay-ms N | fault silent-length N | fault off
//   silent on|off | collide on|off (several addresses answer the broadcast address read at once)
//   coef-lock on|off (coefficient writes are echoed but not stored)
// (KIND: drop truncate garble extra delay silent; the connection's on a listener: close
// half-open mbap-protocol mbap-length gateway-0a gateway-0b.)
struct ControlResult {
    bool known = false; // the command is one of the above
    QString error;      // empty on success
};

ControlResult applyControl(SensorModel &model, Faults &faults, const QStringList &words);

// "1,7" -> {1, 7}; empty when a member is not a number from 1 to 247.
QList<quint8> parseAddressList(const QString &text);
