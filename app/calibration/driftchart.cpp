/*
 * Draws one tag's calibrations across time as two lines in one frame, the coefficient against the
 * left scale and the error found against the right. setDrift stores the tag and its points and
 * asks for a repaint; paintEvent then derives scales, positions and labels afresh, so no derived
 * value can go stale. The points must come in time order, because the first and the last set the
 * ends of the time axis.
 */
#include "app/calibration/driftchart.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The chart's title names these two colours in words, so a change here needs the translated title
// changed too.
const QColor kCoefficient(0, 90, 200);
const QColor kError(200, 100, 0);

// The scale of a series, never narrower than its least span.
struct Scale {
    // The default 0 to 1 serves a series without values and keeps high above low, which the
    // division in yOf relies on.
    double low = 0;
    double high = 1;
};

// Values 1.000 and 1.004 with a least span of 0.02 have their middle at 1.002, so the scale
// becomes 0.992 to 1.012. leastSpan must be above zero, or equal values would give a span of zero
// to divide by.
Scale scaleOf(const QList<double> &values, double leastSpan)
{
    Scale s;
    if (values.isEmpty())
        return s;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    s.low = *lo;
    s.high = *hi;
    if (s.high - s.low < leastSpan) {
        const double middle = (s.high + s.low) / 2;
        s.low = middle - leastSpan / 2;
        s.high = middle + leastSpan / 2;
    }
    return s;
}

} // namespace

DriftChart::DriftChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chtDrift"));
    setAccessibleDescription(objectName());
    setAccessibleName(tr("系数与校准前误差的变化"));
    setMinimumHeight(160);
}

void DriftChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(tr("系数与校准前误差的变化"));
        // The drawn texts are translated while painting, so a repaint is enough to change their
        // language.
        update();
    }
    QWidget::changeEvent(event);
}

void DriftChart::setDrift(const QString &tag, const QList<DriftPoint> &points)
{
    m_tag = tag;
    m_points = points;
    update();
}

void DriftChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm = fontMetrics();
    const int side = fm.horizontalAdvance(QStringLiteral("-0.000")) + 8;
    const QRect plot = rect().adjusted(side, fm.height() * 2 + 4, -side, -fm.height() - 6);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(0, 2, width(), fm.height()), Qt::AlignHCenter,
               m_tag.isEmpty() ? tr("漂移：请在上表中选一个位号")
                               : tr("%1：系数（蓝）与校准前误差（橙，pH）").arg(m_tag));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(plot);
    if (m_points.isEmpty()) {
        p.drawText(plot, Qt::AlignCenter, tr("没有校准记录"));
        return;
    }
    QList<double> coefficients;
    QList<double> errors;
    double limit = 0;
    for (const DriftPoint &d : m_points) {
        if (d.coefficient)
            coefficients << *d.coefficient;
        if (d.foundError)
            errors << *d.foundError;
        // Points may carry different limits; the widest one is drawn for the whole chart.
        limit = std::max(limit, d.acceptLimit);
    }
    // If no point has a coefficient, this scale stays at 0 to 1. The error's scale always has the
    // limits to go by: a limit of 0.1 and a single error of 0.25 give -0.1 to 0.25.
    const Scale c = scaleOf(coefficients, 0.02);
    // The error's scale takes in the limit either side, so its lines are always drawn.
    Scale e = scaleOf(errors << limit << -limit, 0.02);
    errors.removeLast();
    errors.removeLast();
    const qint64 first = m_points.first().utcMs;
    // At least 1 ms, so points that share one time do not divide by zero.
    const qint64 span = std::max<qint64>(1, m_points.last().utcMs - first);
    // A lone point sits in the middle; otherwise the first and last keep 6 pixels from the frame,
    // room for their dots of radius 3.
    const auto xOf = [&](qint64 t) {
        return m_points.size() == 1
                   ? plot.center().x()
                   : plot.left() + 6 + double(t - first) * (plot.width() - 12) / span;
    };
    // Pixel rows grow downwards, so a larger value is taken off the bottom edge.
    const auto yOf = [&](double v, const Scale &s) {
        return plot.bottom() - 4 - (v - s.low) * (plot.height() - 8) / (s.high - s.low);
    };
    // Scales: the coefficient's on the left, the error's on the right.
    p.setPen(kCoefficient);
    p.drawText(QRect(0, int(yOf(c.high, c)) - fm.height() / 2, side - 4, fm.height()),
               Qt::AlignRight, QString::number(c.high, 'f', 3));
    p.drawText(QRect(0, int(yOf(c.low, c)) - fm.height() / 2, side - 4, fm.height()),
               Qt::AlignRight, QString::number(c.low, 'f', 3));
    p.setPen(kError);
    for (const double v : {e.high, e.low})
        p.drawText(QRect(plot.right() + 4, int(yOf(v, e)) - fm.height() / 2, side - 4, fm.height()),
                   Qt::AlignLeft, QString::number(v, 'f', 3));
    p.setPen(QPen(kError, 1, Qt::DashLine));
    for (const double v : {limit, -limit})
        p.drawLine(QPointF(plot.left(), yOf(v, e)), QPointF(plot.right(), yOf(v, e)));
    // The dates of the first and the last calibration.
    p.setPen(palette().color(QPalette::Text));
    // The stored UTC time is shown as a date in the computer's local time zone.
    const auto date = [](qint64 t) {
        return QDateTime::fromMSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd"));
    };
    p.drawText(QRect(plot.left(), plot.bottom() + 3, plot.width(), fm.height()), Qt::AlignLeft,
               date(first));
    if (m_points.size() > 1)
        p.drawText(QRect(plot.left(), plot.bottom() + 3, plot.width(), fm.height()), Qt::AlignRight,
                   date(m_points.last().utcMs));
    p.setRenderHint(QPainter::Antialiasing);
    // A point without this value is skipped, and the line joins its neighbours across the gap. The
    // brush fills the dots and must be off before the path is drawn, or the area under the open
    // line would be filled as well.
    const auto series = [&](auto value, const Scale &s, const QColor &colour) {
        QPainterPath line;
        p.setPen(QPen(colour, 2));
        p.setBrush(colour);
        for (const DriftPoint &d : m_points) {
            const std::optional<double> v = value(d);
            if (!v)
                continue;
            const QPointF at(xOf(d.utcMs), yOf(*v, s));
            line.elementCount() == 0 ? line.moveTo(at) : line.lineTo(at);
            p.drawEllipse(at, 3, 3);
        }
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    };
    series([](const DriftPoint &d) { return d.coefficient; }, c, kCoefficient);
    series([](const DriftPoint &d) { return d.foundError; }, e, kError);
}
