#pragma once

#include "modbus/busframe.h"

#include <QList>
#include <QString>

// A value a reply to a register read gave, named by its register: 0 ph, 1 raw,
// 2 temperature, 4 coefficient, another register_N (the word as it is).
struct NamedValue {
    QString name;
    qint64 units = 0; // the value in steps of its last decimal: 700 with 2 decimals is 7.00
    int decimals = 0;

    double value() const;
    QString text() const; // "7.00"
};

// One frame a listener heard, as its outputs show it: the frame, its time on the wall clock
// (the first byte's, as well as the port tells it) and what a sound reply to a read of
// registers gave.
struct HeardFrame {
    BusFrame frame;
    qint64 wallUs = 0; // microseconds since the epoch, UTC
    int utcOffsetS = 0;

    qint64 wallMs() const { return wallUs / 1000; }
    QList<NamedValue> values;
};

// The values of a sound reply to a read of holding or input registers (function 3 or 4), by
// the registers its request asked for; none for any other frame.
QList<NamedValue> registerValues(const QByteArray &request, const QByteArray &reply);
