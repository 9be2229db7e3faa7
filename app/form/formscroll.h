#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSize>

class QScrollBar;
class QWidget;

// The form scrolled inside a window smaller than it, for a screen too small for the form: the
// form's own controls keep their places relative to each other, the menu bar stays on top,
// and scroll bars at the right and bottom edges move the form beneath it. The mouse wheel
// scrolls it, and a control that takes the focus is scrolled into view. On a screen that
// holds the form, the window is the form's own size and no bar shows.
class FormScroll : public QObject {
    Q_OBJECT
public:
    // window: the main window; form: its size below the top (the menu bar's height).
    FormScroll(QWidget *window, QSize form, int top);

    // The form's controls straight on the window, at their places.
    void addControl(QWidget *control);
    // The window's inner size: the form's, or smaller.
    void setWindowSize(QSize size);
    QPoint offset() const { return m_offset; }
    bool scrolls() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollTo(QPoint offset);
    void showInView(QWidget *focused);

    QWidget *m_window;
    QSize m_form;
    int m_top;
    QHash<QWidget *, QPoint> m_places;
    QScrollBar *m_vertical;
    QScrollBar *m_horizontal;
    QPoint m_offset;
    QSize m_view;
};
