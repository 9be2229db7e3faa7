#include "features/calibration/buffertable.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace BufferTable {

namespace {

constexpr int kSteps = 11; // 0, 5, ... 50 degC
constexpr double kStepCelsius = 5;

struct Row {
    Buffer buffer;
    double nominal;
    const char *name;
    std::array<double, kSteps> pH;
};

// The primary standards of the NBS/NIST pH scale: potassium hydrogen phthalate 0.05 m from
// the equation of Hetzer, Durst, Robinson and Bates (J. Res. NBS 81A, 1977); the equimolal
// phosphate 0.025 m, borax 0.01 m and carbonate 0.025 m from Bates, Determination of pH,
// 1962.
constexpr Row kRows[] = {
    {Buffer::Phthalate,
     4.01,
     "phthalate",
     {4.010, 4.004, 4.000, 4.000, 4.001, 4.006, 4.012, 4.021, 4.031, 4.043, 4.057}},
    {Buffer::Phosphate,
     6.86,
     "phosphate",
     {6.984, 6.951, 6.923, 6.900, 6.881, 6.865, 6.853, 6.844, 6.838, 6.834, 6.833}},
    // A technical buffer (not a primary standard), as its bottles tabulate it: the check
    // after a calibration in a buffer between the pair's.
    {Buffer::Neutral,
     7.00,
     "neutral",
     {7.120, 7.090, 7.060, 7.040, 7.020, 7.000, 6.990, 6.980, 6.970, 6.970, 6.970}},
    {Buffer::Borax,
     9.18,
     "borax",
     {9.464, 9.395, 9.332, 9.276, 9.225, 9.180, 9.139, 9.102, 9.068, 9.038, 9.011}},
    {Buffer::Carbonate,
     10.01,
     "carbonate",
     {10.317, 10.245, 10.179, 10.118, 10.062, 10.012, 9.966, 9.926, 9.889, 9.856, 9.828}},
};

const Row &rowOf(Buffer buffer)
{
    for (const Row &r : kRows)
        if (r.buffer == buffer)
            return r;
    return kRows[0];
}

} // namespace

QList<Buffer> buffers()
{
    QList<Buffer> out;
    for (const Row &r : kRows)
        out << r.buffer;
    return out;
}

std::optional<Buffer> ofNominal(double value)
{
    for (const Row &r : kRows)
        if (std::abs(r.nominal - value) < 0.001)
            return r.buffer;
    return std::nullopt;
}

double nominal(Buffer buffer)
{
    return rowOf(buffer).nominal;
}

QString name(Buffer buffer)
{
    return QString::fromLatin1(rowOf(buffer).name);
}

AtTemperature valueAt(Buffer buffer, double celsius)
{
    const Row &r = rowOf(buffer);
    AtTemperature out;
    const double last = kStepCelsius * (kSteps - 1);
    double t = celsius;
    if (!(t >= 0 && t <= last)) { // NaN counts as outside too
        out.outOfTable = true;
        t = t > last ? last : 0;
    }
    const int i = qMin(int(t / kStepCelsius), kSteps - 2);
    const double f = (t - i * kStepCelsius) / kStepCelsius;
    const double pH = r.pH[std::size_t(i)] + f * (r.pH[std::size_t(i + 1)] - r.pH[std::size_t(i)]);
    out.pH = std::round(pH * 1000) / 1000;
    return out;
}

QString shown(double pH)
{
    return QString::number(pH, 'f', 2);
}

QString Pair::text() const
{
    return QStringLiteral("%1/%2").arg(shown(nominal(alkaline)), shown(nominal(acid)));
}

QList<Pair> pairs()
{
    return {{Buffer::Borax, Buffer::Phthalate},
            {Buffer::Carbonate, Buffer::Phthalate},
            {Buffer::Borax, Buffer::Phosphate},
            {Buffer::Phosphate, Buffer::Phthalate}};
}

Buffer defaultCheck(const Pair &pair)
{
    return pair.alkaline == Buffer::Phosphate || pair.acid == Buffer::Phosphate ? Buffer::Neutral
                                                                                : Buffer::Phosphate;
}

bool pairFromText(const QString &text, Pair *pair)
{
    for (const Pair &p : pairs()) {
        if (p.text() == text.trimmed()) {
            *pair = p;
            return true;
        }
    }
    return false;
}

} // namespace BufferTable
