#pragma once

#include <QList>
#include <QString>

#include <optional>

// The pH of the calibration buffers by temperature, and the pairs the assistant offers.
namespace BufferTable {

enum class Buffer { Phthalate, Phosphate, Neutral, Borax, Carbonate };

struct AtTemperature {
    double pH = 0;           // rounded to three decimals, as kept in the record
    bool outOfTable = false; // the temperature lies outside 0-50 degC: the nearest end is used
};

// Every buffer, by bottle value: the calibration pairs' and the check's.
QList<Buffer> buffers();
// The buffer of a bottle value (4.01 ... 10.01); none for another.
std::optional<Buffer> ofNominal(double nominal);
// The buffer's nominal value as printed on its bottle (4.01, 6.86, 7.00, 9.18, 10.01).
double nominal(Buffer buffer);
// "phthalate" ... : the chemical, as the record names it.
QString name(Buffer buffer);
// Linear between the tabulated 5 degC steps; the nearest end outside 0-50 degC.
AtTemperature valueAt(Buffer buffer, double celsius);
// Two decimals, as the operator is shown a buffer value ("9.18").
QString shown(double pH);

// A two-point pair: the alkaline point first (txtVH), then the acid point (TXTVL).
struct Pair {
    Buffer alkaline;
    Buffer acid;
    // "9.18/4.01"
    QString text() const;
};
// The pairs offered, the default (9.18 borax / 4.01 phthalate) first.
QList<Pair> pairs();
// The check after a calibration with the pair: a buffer between its two that it does not use
// (6.86, or 7.00 where the pair uses 6.86).
Buffer defaultCheck(const Pair &pair);
// The pair a "9.18/4.01" text names; false when it names none of the offered ones.
bool pairFromText(const QString &text, Pair *pair);

} // namespace BufferTable
