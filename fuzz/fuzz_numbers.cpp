// The number-field parser and the rounding helpers, with the display texts built on them.
//
// Input: the first line is a field's text (read as UTF-8 and, separately, as Latin-1); the
// next four lines are A, B, VH and VL of the coefficient; the last bytes give a display slot,
// a register word and a float's bits.
#include "features/form/calibration.h"
#include "features/form/measurement.h"
#include "text/fieldnumber.h"

#include "fuzzcheck.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The field grammar written out independently of the parser: blanks, sign, digits with at
// most one point, an optional exponent, blanks.
bool matchesGrammar(const QByteArray &latin)
{
    // PCRE through Qt rather than std::regex, whose code GCC's flow analysis misreads under
    // the sanitizers (-Wmaybe-uninitialized inside libstdc++).
    static const QRegularExpression grammar(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([ \t]*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?[ \t]*)")));
    return grammar.match(QString::fromLatin1(latin)).hasMatch();
}

void checkRounding(double v)
{
    const double f = floorOf(v);
    FUZZ_CHECK(f == std::trunc(f) && f <= v && v - f <= 1.0);
    const double r = roundHalfEven(v);
    FUZZ_CHECK(r == std::trunc(r) && std::fabs(r - v) <= 0.5);
    if (std::fabs(r - v) == 0.5)
        FUZZ_CHECK(std::fmod(r, 2.0) == 0.0);
    for (double whole : {f, r, v}) {
        const auto b = fitsByte(whole);
        const bool fits = whole >= 0 && whole <= 255 && whole == std::floor(whole);
        FUZZ_CHECK(b.has_value() == fits);
        if (b)
            FUZZ_CHECK(double(*b) == whole);
    }
}

void checkField(const QString &text)
{
    const auto v = fieldNumber(text);
    if (v) {
        FUZZ_CHECK(std::isfinite(*v));
        checkRounding(*v);
    }
    // The frame-byte helpers are the composition of the three steps.
    const auto floorByte = fieldByteFloor(text);
    const auto nearestByte = fieldByteNearest(text);
    FUZZ_CHECK(floorByte == (v ? fitsByte(floorOf(*v)) : std::nullopt));
    FUZZ_CHECK(nearestByte == (v ? fitsByte(roundHalfEven(*v)) : std::nullopt));

    const auto word = Calibration::parameterWord(text);
    if (word) {
        FUZZ_CHECK(v.has_value());
        const float typed = float(*v);
        FUZZ_CHECK(typed >= -65535.0f && typed <= 65535.0f);
        // Hundredths, negatives wrapped by 65536: within one step of the exact value.
        const double hundredths = double(typed) * 100.0;
        const double expected = hundredths < 0 ? hundredths + 65536.0 : hundredths;
        FUZZ_CHECK(std::fabs(double(*word) - expected) <= 1.0 + std::fabs(expected) * 1e-6);
    }
}

void checkCoefficient(double a, double b, double vh, double vl)
{
    const auto k = Calibration::coefficient(a, b, vh, vl);
    if (!k)
        return;
    FUZZ_CHECK(std::isfinite(*k));
    const QString text = Calibration::coefficientText(*k);
    const auto back = fieldNumber(text);
    FUZZ_CHECK(back.has_value());
    // Seven significant digits.
    FUZZ_CHECK(std::fabs(*back - double(*k)) <= std::fabs(double(*k)) * 1e-6);
    FUZZ_CHECK(!text.startsWith(QLatin1Char('-')) || *k < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    qsizetype pos = 0;
    const QByteArray field = takeLine(in, &pos);

    checkField(QString::fromUtf8(field));
    const QString latinText = QString::fromLatin1(field);
    checkField(latinText);
    // Against the grammar: a value exactly for the texts of the grammar that lie in range.
    if (field.size() <= 100) { // std::regex is slow on long input
        const auto v = fieldNumber(latinText);
        const bool grammar = matchesGrammar(field);
        if (v)
            FUZZ_CHECK(grammar);
        if (grammar) {
            const std::string s(field.constData(), size_t(field.size()));
            const double ref = std::strtod(s.c_str(), nullptr); // the C locale: '.' is the point
            FUZZ_CHECK(v.has_value() == std::isfinite(ref));
            if (v)
                FUZZ_CHECK(*v == ref);
        }
    }

    double operands[4] = {0, 0, 0, 0};
    bool typed = true;
    for (double &operand : operands) {
        const auto v = fieldNumber(QString::fromUtf8(takeLine(in, &pos)));
        typed = typed && v.has_value();
        operand = v.value_or(0);
    }
    if (typed)
        checkCoefficient(operands[0], operands[1], operands[2], operands[3]);

    // Raw doubles too: NaN, infinities and huge values reach the arithmetic directly.
    if (size >= 32) {
        double raw[4];
        std::memcpy(raw, data + size - 32, sizeof raw);
        checkCoefficient(raw[0], raw[1], raw[2], raw[3]);
        for (double r : raw)
            if (std::isfinite(r))
                checkRounding(r);
    }

    if (size >= 7) {
        const int slot = int(data[size - 7] % 8);
        const quint16 word = quint16(data[size - 6] << 8 | data[size - 5]);
        const QString shown = Measurement::slotText(slot, word);
        const auto value = fieldNumber(shown);
        FUZZ_CHECK(value.has_value());
        const double scale = slot == 2 ? 1000.0 : slot == 6 ? 1.0 : 100.0;
        FUZZ_CHECK(std::fabs(*value * scale - word) < 1e-6);
        for (int row = 0; row < 3; ++row)
            FUZZ_CHECK(fieldNumber(Calibration::rowText(row, word)).has_value());

        std::uint32_t bits;
        std::memcpy(&bits, data + size - 4, sizeof bits);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) {
            const auto back = fieldNumber(Calibration::coefficientText(f));
            FUZZ_CHECK(back.has_value());
            FUZZ_CHECK(std::fabs(*back - double(f)) <= std::fabs(double(f)) * 1e-6 + 1e-300);
        }
    }
    return 0;
}
