#pragma once

#include <QChartView>

#include <functional>

// The trend's chart view: the mouse wheel zooms the time axis around the pointer, a drag
// zooms to the stretch it spans (the view's rubber band), a double-click returns.
class TrendChartView : public QChartView {
public:
    explicit TrendChartView(QChart *chart, QWidget *parent = nullptr);

    // factor below 1 zooms in; atX is the pointer's place in the chart's coordinates.
    std::function<void(double factor, double atX)> onWheel;
    std::function<void()> onDoubleClick;
    // After a mouse button is let go: the rubber band (or a right click) may have zoomed.
    std::function<void()> onReleased;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
