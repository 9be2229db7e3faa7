/*
 * Draws the round lamp for an indicator state, shading highlight, body and rim from the one colour
 * that baseColour picks.
 */
#include "app/form/indicatorimages.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

QColor baseColour(Indicator state)
{
    switch (state) {
    case Indicator::NotConnected:
        return QColor(220, 30, 30);
    case Indicator::Yellow:
        return QColor(240, 200, 0);
    case Indicator::Connected:
        return QColor(20, 170, 40);
    }
    // Grey is left for a value outside the cases above.
    return QColor(128, 128, 128);
}

} // namespace

QPixmap indicatorPixmap(Indicator state)
{
    constexpr int kSize = 16;
    QPixmap pixmap(kSize, kSize);
    // A new pixmap's content is undefined, so the corners around the lamp have to be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = baseColour(state);
    // A lamp lit from the upper left, so the three states differ in more than hue alone.
    QRadialGradient light(QPointF(6, 5.5), 8);
    light.setColorAt(0, colour.lighter(170));
    light.setColorAt(0.6, colour);
    light.setColorAt(1, colour.darker(140));
    p.setBrush(light);
    p.setPen(QPen(colour.darker(220), 1));
    // With half the pen's width on each side the circle spans 1 to 15, which leaves a clear pixel
    // at every edge.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return pixmap;
}
