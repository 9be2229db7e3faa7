#pragma once

#include "features/trend/trendring.h"

#include <QList>
#include <QPointF>

#include <array>
#include <deque>
#include <vector>

// The points a chart needs to draw a ring over the times [fromMs, toMs) on width pixels: x the
// time in ms since the epoch, y the reading. Time is cut into columns of columnMs() each, on a
// grid fixed to the epoch, at most a pixel wide. A column with few rows gives them as they are;
// one with more gives its lowest and highest reading, in the order the line runs, at the times
// of its first and last reading: every column's extremes are drawn, at most
// kMaxPointsPerColumn points each. A gap (a query without a sound reply)
// gives a point whose y is NaN: the line breaks there; in a column with gaps the line runs in
// to its first reading before them and on from its last one after them, and its extremes stand
// between as a stroke of their own. A reading alone between breaks comes twice, so it is drawn
// as a dot. The columns at the ends may reach past the times, and the readings just outside
// them come too, so the line runs to the edges.
namespace TrendDecimation {

inline constexpr int kMaxPointsPerColumn = 8;

// The columns' width: a pixel's time rounded up to a step of 2^(1/16), so that it stays the same
// while a span grows a little and the columns already worked out keep.
qint64 columnMs(qint64 fromMs, qint64 toMs, int width);

// One column of the ring, worked out afresh.
QList<QPointF> decimate(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs, int width);

} // namespace TrendDecimation

// The decimation of every column of one ring, drawn again and again: it keeps each grid
// column's points and works out again only those that new rows reached or old ones left, so a
// drawing costs the same for a day of rows as for ten minutes.
class TrendDecimator {
public:
    // points[column] for every column of ring, reusing their memory.
    void decimate(const TrendRing &ring, qint64 fromMs, qint64 toMs, int width,
                  std::vector<QList<QPointF>> &points);

private:
    // A grid column's points in one column of the ring, breaks included, before the breaks
    // that repeat and the dots are sorted out.
    struct Cell {
        std::array<QPointF, 6> points;
        int size = 0;
    };
    void reset(const TrendRing &ring, qint64 columnMs);
    // Drops the cells that rows appended or dropped since the last drawing changed.
    void dropChanged(const TrendRing &ring);
    // The cells of grid columns [first, last] into cells, one a ring column.
    void work(const TrendRing &ring, qint64 first, qint64 last,
              std::vector<std::deque<Cell>> &cells) const;

    const TrendRing *m_ring = nullptr;
    qint64 m_columnMs = 0;
    qint64 m_firstColumn = 0;              // the grid column of the first cell
    std::vector<std::deque<Cell>> m_cells; // a deque a ring column, the same grid columns each
    qint64 m_begin = 0;                    // the ring's rows when the cells were worked out
    qint64 m_end = 0;
};
