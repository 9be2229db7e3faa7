#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Keeps the program's windows wholly inside their screen's available area (the screen less its
// panels), title bar and frame included.
namespace ScreenFit {

// The available area of the screen the window is on, or will open on.
QRect available(const QWidget *window);
// The frame the window system puts around the window; before it has one, the frame of a
// window already shown, or a title bar's height as the style gives it.
QMargins frame(const QWidget *window);
// The largest inner size the screen has room for.
QSize room(const QWidget *window);
// Moves the window, frame and all, inside the available area, made smaller first where it does
// not fit (a fixed size is left to its owner).
void fit(QWidget *window);
// Puts the window in the middle of the area, then fits it.
void centre(QWidget *window, const QRect &over);

} // namespace ScreenFit
