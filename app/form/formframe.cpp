/*
 * Paints a group box as a grey rectangle with a white copy beside it and the title set into the
 * top edge, in place of QGroupBox's own painting.
 */
#include "app/form/formframe.h"

#include <QPainter>

FormFrame::FormFrame(const QString &caption, QWidget *parent) : QGroupBox(caption, parent) {}

void FormFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    // The 2 pixels taken off the right and bottom leave room for the white copy, which is shifted
    // by 1.
    const QRect box = rect().adjusted(0, fm.height() / 2, -2, -2);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(box);
    p.setPen(Qt::white);
    p.drawRect(box.translated(1, 1));
    const QString caption = title();
    if (caption.isEmpty())
        return;
    const QRect text(8, 0, fm.horizontalAdvance(caption) + 2, fm.height());
    // The background fill breaks the top edge behind the caption.
    p.fillRect(text, palette().window());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, caption);
}
