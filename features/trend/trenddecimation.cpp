#include "features/trend/trenddecimation.h"

#include <cmath>
#include <limits>

namespace {

// A column with this many rows or fewer is drawn as it is.
constexpr qint64 kRawRows = 4;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The points of the rows [from, to) of one grid column, in one column of the ring.
class CellWork {
public:
    template <typename Cell>
    CellWork(const TrendRing &ring, int column, Cell &cell)
        : m_ring(ring), m_column(column), m_points(cell.points.data()), m_size(cell.size)
    {
    }

    void add(double x, double y) { m_points[m_size++] = QPointF(x, y); }
    void point(qint64 row) { add(double(m_ring.time(row)), double(m_ring.value(row, m_column))); }
    void lineBreak(qint64 row) { add(double(m_ring.time(row)), kNaN); }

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

    void rows(qint64 from, qint64 to)
    {
        if (to - from <= kRawRows) {
            for (qint64 row = from; row < to; ++row) {
                if (m_ring.isGap(row))
                    lineBreak(row);
                else if (!std::isnan(m_ring.value(row, m_column)))
                    point(row);
            }
            return;
        }
        const TrendExtremes e = m_ring.extremes(from, to, m_column);
        if (e.count == 0 && e.gaps == 0)
            return;
        if (e.gaps == 0) {
            // The extremes, in the order the line runs, at the first and the last reading's
            // time: within a pixel that draws what first, extremes and last would.
            const qint64 first = firstReading(from, to);
            const qint64 last = lastReading(from, to);
            if (e.count <= 2) {
                point(first);
                if (last != first)
                    point(last);
                return;
            }
            const bool rising = m_ring.value(last, m_column) >= m_ring.value(first, m_column);
            add(double(m_ring.time(first)), double(rising ? e.min : e.max));
            add(double(m_ring.time(last)), double(rising ? e.max : e.min));
            return;
        }
        // The line comes in up to the first gap and goes on after the last one; between them
        // the column's extremes stand as a stroke on their own, at one time.
        const qint64 firstGap = m_ring.firstGap(from, to);
        const qint64 lastGap = m_ring.lastGap(from, to);
        if (firstGap > from) {
            const qint64 first = firstReading(from, firstGap);
            if (first >= 0)
                point(first);
        }
        lineBreak(firstGap);
        if (e.count > 0) {
            const double x = (double(m_ring.time(firstGap)) + double(m_ring.time(lastGap))) / 2;
            add(x, double(e.min));
            add(x, double(e.max));
            lineBreak(lastGap);
        }
        if (lastGap + 1 < to) {
            const qint64 last = lastReading(lastGap + 1, to);
            if (last >= 0)
                point(last);
        }
    }

private:
    const TrendRing &m_ring;
    int m_column;
    QPointF *m_points;
    int &m_size;
};

// Puts the cells' points one after the other: a break only after a point, a point alone
// between breaks doubled into a dot.
class Assembly {
public:
    explicit Assembly(QList<QPointF> &out) : m_out(out) { m_out.clear(); }

    void add(const QPointF &p)
    {
        if (!std::isnan(p.y())) {
            m_out.append(p);
            ++m_run;
            return;
        }
        if (m_run == 0)
            return;
        finishRun();
        m_out.append(p);
    }
    void finishRun()
    {
        if (m_run == 1)
            m_out.append(m_out.constLast());
        m_run = 0;
    }

private:
    QList<QPointF> &m_out;
    int m_run = 0;
};

// The row just outside a stretch, as a point: its reading, a break, or none.
void outside(const TrendRing &ring, int column, qint64 row, Assembly &a)
{
    if (row < ring.begin() || row >= ring.end())
        return;
    if (ring.isGap(row))
        a.add(QPointF(double(ring.time(row)), kNaN));
    else if (!std::isnan(ring.value(row, column)))
        a.add(QPointF(double(ring.time(row)), double(ring.value(row, column))));
}

} // namespace

namespace TrendDecimation {

qint64 columnMs(qint64 fromMs, qint64 toMs, int width)
{
    const qint64 pixel = qMax<qint64>(1, (toMs - fromMs + width - 1) / qMax(1, width));
    const double step = std::ceil(16 * std::log2(double(pixel)) - 1e-9);
    return qMax(pixel, qint64(std::ceil(std::exp2(step / 16) - 1e-9)));
}

QList<QPointF> decimate(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs, int width)
{
    TrendDecimator d;
    std::vector<QList<QPointF>> points;
    d.decimate(ring, fromMs, toMs, width, points);
    return column >= 0 && column < int(points.size()) ? points[std::size_t(column)]
                                                      : QList<QPointF>();
}

} // namespace TrendDecimation

void TrendDecimator::reset(const TrendRing &ring, qint64 columnMs)
{
    m_ring = &ring;
    m_columnMs = columnMs;
    m_cells.assign(std::size_t(ring.columns()), {});
    m_begin = ring.begin();
    m_end = ring.end();
}

void TrendDecimator::dropChanged(const TrendRing &ring)
{
    std::deque<Cell> &any = m_cells.front();
    const auto columnOf = [&](qint64 row) { return floorDiv(ring.time(row), m_columnMs); };
    // Rows gone from the front: the columns they were in.
    if (ring.begin() != m_begin && !any.empty()) {
        const qint64 reached =
            ring.empty() ? std::numeric_limits<qint64>::max() : columnOf(ring.begin());
        while (!any.empty() && m_firstColumn <= reached) {
            for (auto &cells : m_cells)
                cells.pop_front();
            ++m_firstColumn;
        }
    }
    // Rows appended: the column the first of them fell in, and every one after.
    if (ring.end() != m_end && !any.empty()) {
        const qint64 reached = columnOf(qMax(m_end, ring.begin()));
        while (!any.empty() && m_firstColumn + qint64(any.size()) - 1 >= reached)
            for (auto &cells : m_cells)
                cells.pop_back();
    }
    m_begin = ring.begin();
    m_end = ring.end();
}

void TrendDecimator::work(const TrendRing &ring, qint64 first, qint64 last,
                          std::vector<std::deque<Cell>> &cells) const
{
    for (auto &c : cells)
        c.assign(std::size_t(last - first + 1), Cell{});
    qint64 row = ring.lowerBound(first * m_columnMs);
    for (qint64 k = first; k <= last; ++k) {
        const qint64 next = ring.lowerBoundFrom(row, (k + 1) * m_columnMs);
        if (next > row)
            for (int column = 0; column < ring.columns(); ++column)
                CellWork(ring, column, cells[std::size_t(column)][std::size_t(k - first)])
                    .rows(row, next);
        row = next;
    }
}

void TrendDecimator::decimate(const TrendRing &ring, qint64 fromMs, qint64 toMs, int width,
                              std::vector<QList<QPointF>> &points)
{
    points.resize(std::size_t(ring.columns()));
    for (QList<QPointF> &p : points)
        p.clear();
    if (width <= 0 || toMs <= fromMs || ring.empty())
        return;
    const qint64 columnMs = TrendDecimation::columnMs(fromMs, toMs, width);
    // A ring that lost every row seen, or went back, is new.
    if (m_ring != &ring || m_columnMs != columnMs || ring.end() < m_end || ring.begin() > m_end)
        reset(ring, columnMs);
    dropChanged(ring);

    const qint64 first = floorDiv(fromMs, columnMs);
    const qint64 last = floorDiv(toMs - 1, columnMs);
    std::deque<Cell> &any = m_cells.front();
    // Only the columns asked for are kept.
    while (!any.empty() && m_firstColumn < first) {
        for (auto &cells : m_cells)
            cells.pop_front();
        ++m_firstColumn;
    }
    while (!any.empty() && m_firstColumn + qint64(any.size()) - 1 > last)
        for (auto &cells : m_cells)
            cells.pop_back();
    if (any.empty())
        m_firstColumn = first;
    std::vector<std::deque<Cell>> more(m_cells.size());
    if (m_firstColumn > first) {
        work(ring, first, m_firstColumn - 1, more);
        for (std::size_t c = 0; c < m_cells.size(); ++c)
            m_cells[c].insert(m_cells[c].begin(), more[c].begin(), more[c].end());
        m_firstColumn = first;
    }
    const qint64 cached = m_firstColumn + qint64(any.size());
    if (cached <= last) {
        work(ring, cached, last, more);
        for (std::size_t c = 0; c < m_cells.size(); ++c)
            m_cells[c].insert(m_cells[c].end(), more[c].begin(), more[c].end());
    }

    const qint64 before = ring.lowerBound(first * columnMs) - 1;
    const qint64 after = ring.lowerBound((last + 1) * columnMs);
    for (std::size_t c = 0; c < m_cells.size(); ++c) {
        Assembly a(points[c]);
        outside(ring, int(c), before, a);
        for (const Cell &cell : m_cells[c])
            for (int i = 0; i < cell.size; ++i)
                a.add(cell.points[std::size_t(i)]);
        outside(ring, int(c), after, a);
        a.finishRun();
    }
}
