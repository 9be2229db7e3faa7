#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The number a typed field holds: blanks around it ignored, an optional sign, digits with at
// most one decimal point, an optional exponent. Nothing else counts (no hex, inf, nan or
// digit grouping), and neither does a value beyond double range, such as 1e309.
std::optional<double> fieldNumber(const QString &text);

// Truncation toward minus infinity.
double floorOf(double v);

// Nearest whole number, a half going to the even neighbour.
double roundHalfEven(double v);

// The byte a whole number gives, if it lies from 0 to 255.
std::optional<quint8> fitsByte(double whole);

// Convenience for frame bytes: field -> floor -> byte.
std::optional<quint8> fieldByteFloor(const QString &text);
// Field -> nearest, ties to even -> byte.
std::optional<quint8> fieldByteNearest(const QString &text);
