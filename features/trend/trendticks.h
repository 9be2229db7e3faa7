#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Ticks at round values, so that an axis reads 6.95, 7.00, 7.05 and 12:37:40, 12:38:00, not
// 7.05, 7.03, 7.00, 6.97 and 12:37:45, 12:39:25.
namespace TrendTicks {

// The smallest step of 1, 2 or 5 times a power of ten that cuts range into at most maxTicks.
double valueStep(double range, int maxTicks);
// The decimals a label of that step needs (0.05: 2; 2: 0).
int decimalsOf(double step);

// The smallest round step of time (1, 2, 5, 10, 15, 30 s; 1, 2, 5, 10, 15, 30 min; 1, 2, 3, 6,
// 12 h; days) that cuts rangeMs into at most maxTicks.
qint64 timeStep(qint64 rangeMs, int maxTicks);
// The ticks in [fromMs, toMs] at whole steps of the local clock (utcOffsetMs ahead of UTC):
// a minute's step on the minute, an hour's on the hour, a day's at midnight.
QList<qint64> timeTicks(qint64 fromMs, qint64 toMs, qint64 stepMs, qint64 utcOffsetMs);
// The label format for that step over rangeMs: seconds only when the step needs them, the
// date when the range is longer than a day.
QString timeFormat(qint64 stepMs, qint64 rangeMs);

} // namespace TrendTicks
