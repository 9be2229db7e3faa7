#pragma once

#include <QList>
#include <QPointF>

// Where no query was made for a while, the line breaks: between two readings further apart than
// a few times the spacing of the readings beside them (the period the sensor was read at,
// before or after), and further apart than minGapMs (a few pixels' time, so that the points of
// one pixel column never break the line). Two single reads and a poll begun a minute later are
// two lines, not one joined across the minute. A reading left alone between breaks comes twice,
// so it is drawn as a dot. points: x the time in ms, y the reading, NaN a break already.
namespace TrendGaps {

inline constexpr double kPeriods = 3;

void breakLongGaps(QList<QPointF> &points, double minGapMs);

} // namespace TrendGaps
