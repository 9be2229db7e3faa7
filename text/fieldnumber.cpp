#include "text/fieldnumber.h"

#include <cerrno>
#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Checks the shape by hand: a regular expression would be slower on very long input and the
// grammar is tiny.
bool hasNumberShape(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
        ++i, ++digits;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

// The decimal point is always '.', whatever the user's locale says.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

} // namespace

std::optional<double> fieldNumber(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    const QStringView s = QStringView(text).mid(begin, end - begin);
    if (!hasNumberShape(s))
        return std::nullopt;
    // The shape admits ASCII only; a short text (every field read on every poll) is copied
    // without an allocation.
    char small[64];
    QByteArray large;
    const char *digits = small;
    if (s.size() < qsizetype(sizeof small)) {
        for (qsizetype i = 0; i < s.size(); ++i)
            small[i] = char(s[i].unicode());
        small[s.size()] = '\0';
    } else {
        large = s.toLatin1();
        digits = large.constData();
    }
    errno = 0;
    char *stop = nullptr;
    const double v = strtod_l(digits, &stop, cLocale());
    if (stop != digits + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v; // an underflow gives 0 or a tiny value, which is still a number
}

double floorOf(double v)
{
    return std::floor(v);
}

double roundHalfEven(double v)
{
    // nearbyint rounds in the current mode; make sure it is to-nearest (ties to even).
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return r;
}

std::optional<quint8> fitsByte(double whole)
{
    if (!(whole >= 0.0 && whole <= 255.0) || whole != std::floor(whole))
        return std::nullopt;
    return quint8(whole);
}

std::optional<quint8> fieldByteFloor(const QString &text)
{
    const auto v = fieldNumber(text);
    return v ? fitsByte(floorOf(*v)) : std::nullopt;
}

std::optional<quint8> fieldByteNearest(const QString &text)
{
    const auto v = fieldNumber(text);
    return v ? fitsByte(roundHalfEven(*v)) : std::nullopt;
}
