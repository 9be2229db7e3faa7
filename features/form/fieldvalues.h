#pragma once

#include "features/form/windowfields.h"
#include "modbus/exchange.h"
#include "text/fieldnumber.h"

#include <optional>

// A decoder's result: shown in its field, formatted there, and kept as a number in the
// reply's readings.
inline void putDecoded(WindowFields &fields, Readings &readings, const Control &c,
                       const Reading &reading)
{
    fields.setText(c, reading.text());
    readings.append(reading);
}

// Reading numbers out of the window's fields.
inline std::optional<double> numberIn(const WindowFields &fields, const Control &c)
{
    return fieldNumber(fields.text(c));
}

// The read buttons only read: a function code, taken to the nearest whole number, from 1 to
// 4 (coils, discrete inputs, holding and input registers).
inline std::optional<quint8> readFunctionCode(double typed)
{
    const auto code = fitsByte(roundHalfEven(typed));
    if (code && *code >= 1 && *code <= 4)
        return code;
    return std::nullopt;
}

// A frame byte from a field: truncated toward minus infinity; 0 when it gives no byte.
inline quint8 byteFloorOr0(const WindowFields &fields, const Control &c)
{
    return fieldByteFloor(fields.text(c)).value_or(0);
}

// A frame byte from a field: nearest whole number, ties to even; 0 when it gives no byte.
inline quint8 byteNearestOr0(const WindowFields &fields, const Control &c)
{
    return fieldByteNearest(fields.text(c)).value_or(0);
}
