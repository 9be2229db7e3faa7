/*
 * Draws one line between two points given in the parent's coordinates, in a widget placed over
 * them.
 */
#include "app/form/linewidget.h"

#include <QPainter>

LineWidget::LineWidget(QPoint p1, QPoint p2, QWidget *parent) : QWidget(parent), m_p1(p1), m_p2(p2)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // QRect counts both corners as inside, so a level line still gets a height of 1.
    setGeometry(QRect(p1, p2).normalized());
}

void LineWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // Subtracting pos() turns the parent's coordinates into the widget's own.
    p.drawLine(m_p1 - pos(), m_p2 - pos());
}
