#pragma once

#include "features/trendring.h"

#include <QList>
#include <QPointF>

// The points a chart needs to draw one column of a ring over the times [fromMs, toMs) on
// width pixel columns: x the time in ms since the epoch, y the reading. A pixel column with
// few rows gives them as they are; one with more gives its first, lowest, highest and last
// reading, so every column's extremes are drawn, at most kMaxPointsPerColumn points each. A gap
// (a query without a sound reply) gives a point whose y is NaN: the line breaks there; in a
// column with gaps the line runs in to its first reading before them and on from its last one
// after them, and its extremes stand between as a stroke of their own. A reading alone between
// breaks comes twice, so it is drawn as a dot. The readings just outside the times come too, so
// the line runs to the edges.
namespace TrendDecimation {

inline constexpr int kMaxPointsPerColumn = 8;

QList<QPointF> decimate(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs, int width);

// The same into points, which is cleared first, reusing its memory.
void decimate(const TrendRing &ring, int column, qint64 fromMs, qint64 toMs, int width,
              QList<QPointF> &points);

} // namespace TrendDecimation
