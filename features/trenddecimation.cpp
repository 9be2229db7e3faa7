#include "features/trenddecimation.h"

#include <cmath>
#include <limits>

namespace TrendDecimation {

namespace {

// A pixel column with this many rows or fewer is drawn as it is.
constexpr qint64 kRawRows = 4;

class Decimator {
public:
    Decimator(const TrendRing &ring, int column, QList<QPointF> &out)
        : m_ring(ring), m_column(column), m_out(out)
    {
    }

    void add(double x, double y)
    {
        m_out.append(QPointF(x, y));
        ++m_run;
    }

    void point(qint64 row) { add(double(m_ring.time(row)), double(m_ring.value(row, m_column))); }

    // A line of one point draws nothing: the point doubled draws a dot.
    void endRun()
    {
        if (m_run == 1)
            m_out.append(m_out.constLast());
        m_run = 0;
    }

    void lineBreak(double x)
    {
        if (m_run == 0)
            return;
        endRun();
        m_out.append(QPointF(x, std::numeric_limits<double>::quiet_NaN()));
    }

    // A row as it is: its reading, a break, or nothing.
    void raw(qint64 row)
    {
        if (m_ring.isGap(row))
            lineBreak(double(m_ring.time(row)));
        else if (!std::isnan(m_ring.value(row, m_column)))
            point(row);
    }

    qint64 firstReading(qint64 from, qint64 to) const
    {
        return !std::isnan(m_ring.value(from, m_column)) ? from
                                                         : m_ring.firstReading(from, to, m_column);
    }

    qint64 lastReading(qint64 from, qint64 to) const
    {
        return !std::isnan(m_ring.value(to - 1, m_column)) ? to - 1
                                                           : m_ring.lastReading(from, to, m_column);
    }

    void column(qint64 from, qint64 to)
    {
        if (to - from <= kRawRows) {
            for (qint64 row = from; row < to; ++row)
                raw(row);
            return;
        }
        const TrendSummary s = m_ring.summary(from, to, m_column);
        if (s.gaps == 0) {
            if (s.count > 0)
                run(from, to, s);
            return;
        }
        // The line comes in up to the first gap and goes on after the last one; between
        // them the column's extremes stand as a stroke on their own, at one time.
        const qint64 firstGap = m_ring.firstGap(from, to);
        const qint64 lastGap = m_ring.lastGap(from, to);
        if (firstGap > from) {
            const qint64 first = firstReading(from, firstGap);
            if (first >= 0)
                point(first);
        }
        const double gapFrom = double(m_ring.time(firstGap));
        const double gapTo = double(m_ring.time(lastGap));
        lineBreak(gapFrom);
        if (s.count > 0) {
            const double x = (gapFrom + gapTo) / 2;
            add(x, double(s.min));
            add(x, double(s.max));
            lineBreak(gapTo);
        }
        if (lastGap + 1 < to) {
            const qint64 last = lastReading(lastGap + 1, to);
            if (last >= 0)
                point(last);
        }
    }

    // A column without gaps: its first reading, its extremes in the order the line runs, its
    // last reading.
    void run(qint64 from, qint64 to, const TrendSummary &s)
    {
        const qint64 first = firstReading(from, to);
        const qint64 last = lastReading(from, to);
        point(first);
        if (s.count > 2) {
            const double x = (double(m_ring.time(first)) + double(m_ring.time(last))) / 2;
            const bool rising = m_ring.value(last, m_column) >= m_ring.value(first, m_column);
            add(x, double(rising ? s.min : s.max));
            add(x, double(rising ? s.max : s.min));
        }
        if (s.count > 1)
            point(last);
    }

private:
    const TrendRing &m_ring;
    int m_column;
    QList<QPointF> &m_out;
    int m_run = 0; // points since the last break
};

} // namespace

void decimate(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs, int width,
              QList<QPointF> &points)
{
    points.clear();
    if (width <= 0 || toMs <= fromMs || ring.empty() || column < 0 || column >= ring.columns())
        return;
    Decimator d(ring, column, points);
    const qint64 from = ring.lowerBound(fromMs);
    const qint64 to = ring.lowerBoundFrom(from, toMs);
    if (from > ring.begin())
        d.raw(from - 1);
    const qint64 span = toMs - fromMs;
    // Each pixel column holds the times [edge(c), edge(c + 1)).
    const auto edge = [&](qint64 c) { return fromMs + (span * c + width - 1) / width; };
    qint64 rows = 0; // in the column before, a guess for the next one's
    for (qint64 row = from; row < to;) {
        const qint64 c = qMin<qint64>(width - 1, (ring.time(row) - fromMs) * width / span);
        qint64 next = to;
        if (c + 1 < width) {
            const qint64 e = edge(c + 1);
            const qint64 guess = row + rows - 1;
            const bool before = rows > 1 && guess < to && ring.time(guess) < e;
            next = qMin(to, ring.lowerBoundFrom(before ? guess : row, e));
        }
        d.column(row, next);
        rows = next - row;
        row = next;
    }
    if (to < ring.end())
        d.raw(to);
    d.endRun();
}

QList<QPointF> decimate(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs, int width)
{
    QList<QPointF> points;
    decimate(ring, column, fromMs, toMs, width, points);
    return points;
}

} // namespace TrendDecimation
