/*
 * Chooses round spacings for chart axes and places ticks on them. A caller turns the visible span
 * and the number of ticks it has room for into a step, then feeds that step back in to get the
 * label's precision or format and, for times, the tick positions. The functions share no state;
 * times and steps are in milliseconds.
 */
#include "features/trend/trendticks.h"

#include <cmath>

namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

} // namespace

namespace TrendTicks {

double valueStep(double range, int maxTicks)
{
    // Written as a negation so that a NaN range also ends here; log10 below needs a positive
    // number.
    if (!(range > 0) || maxTicks < 1)
        return 1;
    const double least = range / maxTicks;
    // For range 1 and 8 ticks, least is 0.125 and power 0.1: 0.1 is too small, so 0.2 is returned.
    // The 1e-9 slack keeps rounding from skipping a step that fits exactly.
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (double m : {1.0, 2.0, 5.0})
            if (m * power >= least * (1 - 1e-9))
                return m * power;
        power *= 10;
    }
}

int decimalsOf(double step)
{
    int decimals = 0;
    // 0.05 is 5e-2: two decimals; the factor's own rounding does not add one.
    while (decimals < 9 && std::fabs(step - std::round(step)) > step * 1e-6) {
        step *= 10;
        ++decimals;
    }
    return decimals;
}

qint64 timeStep(qint64 rangeMs, int maxTicks)
{
    static constexpr qint64 kSteps[] = {
        kSecond, 2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
        kMinute, 2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
        kHour,   2 * kHour,   3 * kHour,   6 * kHour,    12 * kHour,   kDay};
    const qint64 ticks = qMax(1, maxTicks);
    for (qint64 step : kSteps)
        if (rangeMs <= step * ticks)
            return step;
    // Whole days beyond.
    return (rangeMs + kDay * ticks - 1) / (kDay * ticks) * kDay;
}

QList<qint64> timeTicks(qint64 fromMs, qint64 toMs, qint64 stepMs, qint64 utcOffsetMs)
{
    QList<qint64> ticks;
    if (stepMs <= 0 || toMs < fromMs)
        return ticks;
    // The first whole step of the local clock at or after fromMs.
    const qint64 local = fromMs + utcOffsetMs;
    qint64 t = (local / stepMs + (local % stepMs > 0 ? 1 : 0)) * stepMs - utcOffsetMs;
    if (local < 0 && local % stepMs != 0)
        t = local / stepMs * stepMs - utcOffsetMs;
    for (; t <= toMs; t += stepMs)
        ticks.append(t);
    return ticks;
}

QString timeFormat(qint64 stepMs, qint64 rangeMs)
{
    if (rangeMs > kDay)
        return QStringLiteral("MM-dd HH:mm");
    return stepMs % kMinute == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss");
}

} // namespace TrendTicks
