#include "app/screenfit.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The last frame the window system drew, for windows that have none yet.
QMargins &knownFrame()
{
    static QMargins margins;
    return margins;
}

} // namespace

QRect ScreenFit::available(const QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!window->isVisible() && !window->geometry().isEmpty()) {
        // Where it will open: the screen under its middle.
        if (const QScreen *at = QGuiApplication::screenAt(window->geometry().center()))
            screen = at;
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins ScreenFit::frame(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull()) {
            knownFrame() = m;
            return m;
        }
    }
    if (!knownFrame().isNull())
        return knownFrame();
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(0, title, 0, 0);
}

QSize ScreenFit::room(const QWidget *window)
{
    const QMargins m = frame(window);
    return available(window).size().shrunkBy(m);
}

void ScreenFit::fit(QWidget *window)
{
    const QRect area = available(window);
    if (area.isEmpty())
        return;
    const QMargins m = frame(window);
    const QSize room = area.size().shrunkBy(m);
    if (window->minimumSize() != window->maximumSize()) {
        const QSize smaller = window->size().boundedTo(room).expandedTo(window->minimumSize());
        if (smaller != window->size())
            window->resize(smaller);
    }
    // The frame's outer rectangle, kept inside; its top left first, so a title bar never goes
    // above the screen's top edge.
    QRect outer = QRect(window->pos(), window->size()).marginsAdded(m);
    if (window->isVisible())
        outer = window->frameGeometry();
    QPoint to = outer.topLeft();
    to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - outer.width())));
    to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - outer.height())));
    if (to != outer.topLeft())
        window->move(to); // move() places the frame's top left
}

void ScreenFit::centre(QWidget *window, const QRect &over)
{
    const QMargins m = frame(window);
    const QSize outer = window->size().grownBy(m);
    window->move(over.center() - QPoint(outer.width() / 2, outer.height() / 2));
    fit(window);
}
