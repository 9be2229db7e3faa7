#pragma once

#include "features/form/windowfields.h"
#include "modbus/exchange.h"
#include "text/fieldnumber.h"

#include <optional>

// A decoder's result: written into the field and named in the reply's values.
inline void putDecoded(WindowFields &fields, DecodedValues &values, const Control &c,
                       const QString &text)
{
    fields.setText(c, text);
    values.append({c.objectName(), text});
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
