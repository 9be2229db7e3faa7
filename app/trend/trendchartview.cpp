/*
 * Turns mouse input on the chart into calls to optional callbacks, leaving the zooming of the
 * wheel and the double-click to whoever sets them.
 */
#include "app/trend/trendchartview.h"

#include <QWheelEvent>

#include <cmath>

TrendChartView::TrendChartView(QChart *chart, QWidget *parent) : QChartView(chart, parent)
{
    setRubberBand(QChartView::HorizontalRubberBand);
}

void TrendChartView::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || !onWheel) {
        QChartView::wheelEvent(event);
        return;
    }
    // One notch (120) zooms by a fifth.
    const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    // Wheel up one notch gives 0.8, down one gives 1.25, so the two cancel out.
    onWheel(std::pow(0.8, delta / 120.0), at.x());
    event->accept();
}

void TrendChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (onDoubleClick)
        onDoubleClick();
    event->accept();
}

void TrendChartView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class applies the rubber band first, so the callback sees the resulting axis range.
    QChartView::mouseReleaseEvent(event);
    if (onReleased)
        onReleased();
}
