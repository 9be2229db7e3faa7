#pragma once

#include "modbus/busframe.h"
#include "modbus/registervalue.h"

#include <QList>

// One frame a listener heard, as its outputs show it: the frame, its time on the wall clock
// (the first byte's, as well as the port tells it) and what a sound reply to a read of
// registers gave, named by register as a script reads them.
struct HeardFrame {
    BusFrame frame;
    qint64 wallUs = 0; // microseconds since the epoch, UTC
    int utcOffsetS = 0;
    QList<RegisterValue> values;

    qint64 wallMs() const { return wallUs / 1000; }
};

// Every register of a sound reply to a read of holding or input registers (function 3 or 4),
// by the registers its request asked for; none for any other frame.
QList<RegisterValue> readValues(const QByteArray &request, const QByteArray &reply);
