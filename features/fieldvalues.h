#pragma once

#include "features/windowfields.h"
#include "text/fieldnumber.h"

#include <optional>

// Reading numbers out of the window's fields.
inline std::optional<double> numberIn(const WindowFields &fields, const Control &c)
{
    return fieldNumber(fields.text(c));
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
