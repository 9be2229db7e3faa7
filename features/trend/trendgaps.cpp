/*
 * Splits runs of consecutive readings at their overlong gaps by building a second list with a NaN
 * point in every such gap, and replaces the caller's list only when at least one gap was cut.
 */
#include "features/trend/trendgaps.h"

#include <cmath>
#include <limits>

void TrendGaps::breakLongGaps(QList<QPointF> &points, double minGapMs)
{
    const qsizetype n = points.size();
    const auto reading = [&](qsizetype i) { return i >= 0 && i < n && !std::isnan(points[i].y()); };
    // The spacing between readings i and i + 1; a dot's two points are no spacing.
    const auto spacing = [&](qsizetype i) {
        // Infinity as "none" drops out of the std::min below, so the one real neighbour decides;
        // with no real neighbour the limit is infinite and nothing is cut.
        constexpr double kNone = std::numeric_limits<double>::infinity();
        if (!reading(i) || !reading(i + 1))
            return kNone;
        const double dx = points[i + 1].x() - points[i].x();
        return dx > 0 ? dx : kNone;
    };
    // Readings at 0, 1000 and 61000 ms: the spacing 60000 exceeds 3 * min(1000, infinity) = 3000,
    // so with a smaller minGapMs a NaN goes in at 31000.
    const auto breaksAfter = [&](qsizetype i) {
        const double dx = spacing(i);
        return !std::isinf(dx) && dx > minGapMs &&
               dx > kPeriods * std::min(spacing(i - 1), spacing(i + 1));
    };
    QList<QPointF> out;
    bool broken = false;
    for (qsizetype i = 0; i < n;) {
        if (!reading(i)) {
            out.append(points[i++]);
            continue;
        }
        // A run of readings [i, end), cut where a gap is too long.
        qsizetype end = i;
        while (reading(end))
            ++end;
        qsizetype from = i;
        for (qsizetype j = i; j < end; ++j) {
            const bool cut = j + 1 < end && breaksAfter(j);
            if (!cut && j + 1 < end)
                continue;
            for (qsizetype k = from; k <= j; ++k)
                out.append(points[k]);
            // A reading a cut leaves alone.
            if (from == j && (cut || from != i))
                out.append(points[j]);
            if (cut) {
                out.append(QPointF(points[j].x() + spacing(j) / 2,
                                   std::numeric_limits<double>::quiet_NaN()));
                broken = true;
            }
            from = j + 1;
        }
        i = end;
    }
    if (broken)
        points = std::move(out);
}
