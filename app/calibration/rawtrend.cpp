/*
 * Draws recent raw readings as a line whose newest sample lies on the right edge, above a time
 * axis counted back in seconds. setSamples replaces the samples and the span of time and asks for
 * a repaint; paintEvent derives the vertical scale from the readings each time. Samples must come
 * in time order, because the last one is taken as the present.
 */
#include "app/calibration/rawtrend.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kMinimumRange = 10; // counts: a spread of 1 or 2 stays a ripple
}

RawTrend::RawTrend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chtRaw"));
    setAccessibleDescription(objectName());
    setAccessibleName(tr("原始读数趋势（最近 60 秒）"));
    setMinimumHeight(110);
}

void RawTrend::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(tr("原始读数趋势（最近 60 秒）"));
        update();
    }
    QWidget::changeEvent(event);
}

void RawTrend::setSamples(const QList<QPair<qint64, int>> &samples, qint64 spanMs)
{
    m_samples = samples;
    // Kept at 1 or more because paintEvent divides by it.
    m_spanMs = qMax<qint64>(1, spanMs);
    update();
}

void RawTrend::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm = fontMetrics();
    const int labelWidth = fm.horizontalAdvance(QStringLiteral("00000")) + 6;
    const QRect plot = rect().adjusted(labelWidth, fm.height() / 2 + 2, -6, -fm.height() - 4);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(plot);
    // The time axis: a mark every 10 s, the newest at the right edge.
    for (int s = 0; s <= m_spanMs / 1000; s += 10) {
        // With a span of 60000 ms the 30 s mark falls half the plot's width left of the edge.
        // Multiplying before dividing keeps the fraction that whole-number division would
        // otherwise drop.
        const int x = plot.right() - int(qint64(s) * 1000 * plot.width() / m_spanMs);
        p.drawLine(x, plot.bottom(), x, plot.bottom() + 3);
        // The newest mark sits at the right edge: its label ends there.
        const QRect box = s == 0 ? QRect(x - 60, plot.bottom() + 3, 60 + 4, fm.height())
                                 : QRect(x - 30, plot.bottom() + 3, 60, fm.height());
        p.drawText(box, s == 0 ? Qt::AlignRight : Qt::AlignHCenter,
                   s == 0 ? tr("现在") : tr("-%1 s").arg(s));
    }
    if (m_samples.isEmpty()) {
        p.drawText(plot, Qt::AlignCenter, tr("等待读数…"));
        return;
    }
    const auto [low, high] =
        std::minmax_element(m_samples.begin(), m_samples.end(),
                            [](const auto &a, const auto &b) { return a.second < b.second; });
    double bottom = low->second;
    double top = high->second;
    // Readings of 512 and 514 have their middle at 513, so the scale runs from 508 to 518. This
    // also keeps top above bottom when all readings are equal, which yOf needs for its division.
    if (top - bottom < kMinimumRange) {
        const double middle = (top + bottom) / 2;
        bottom = middle - kMinimumRange / 2.0;
        top = middle + kMinimumRange / 2.0;
    }
    // The 2 pixels kept at top and bottom hold the thick line off the frame.
    const auto yOf = [&](double v) {
        return plot.bottom() - (v - bottom) * (plot.height() - 4) / (top - bottom) - 2;
    };
    p.drawText(QRect(0, int(yOf(top)) - fm.height() / 2, labelWidth - 4, fm.height()),
               Qt::AlignRight, QString::number(qRound(top)));
    p.drawText(QRect(0, int(yOf(bottom)) - fm.height() / 2, labelWidth - 4, fm.height()),
               Qt::AlignRight, QString::number(qRound(bottom)));
    const qint64 newest = m_samples.last().first;
    QPainterPath line;
    for (const auto &[t, raw] : m_samples) {
        const double x = plot.right() - double(newest - t) * plot.width() / m_spanMs;
        // Samples older than the span are not drawn, though they still count towards the vertical
        // scale above.
        if (x < plot.left())
            continue;
        const QPointF at(x, yOf(raw));
        // The path starts at the first sample that is kept, which need not be the first in the
        // list.
        if (line.elementCount() == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 90, 200), 2));
    p.drawPath(line);
}
