#pragma once

#include <QPoint>
#include <QWidget>

// A straight line between two points of its parent, like the form's line control. The widget
// covers just the line's bounding box and lets clicks through.
class LineWidget : public QWidget {
    Q_OBJECT
public:
    LineWidget(QPoint p1, QPoint p2, QWidget *parent);

    QPoint p1() const { return m_p1; }
    QPoint p2() const { return m_p2; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_p1;
    QPoint m_p2;
};
