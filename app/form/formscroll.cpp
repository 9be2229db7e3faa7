/*
 * Shows a form through a smaller window by moving its controls, not by nesting it in a scroll
 * area. setWindowSize decides which bars are needed and sets their ranges. Wheel turns and focus
 * changes only set bar values, and valueChanged carries these to scrollTo, where the offset
 * changes and the controls move. The places recorded in m_places stay fixed, so a control's
 * position is its place minus the offset.
 */
#include "app/form/formscroll.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

FormScroll::FormScroll(QWidget *window, QSize form, int top)
    : QObject(window), m_window(window), m_form(form), m_top(top),
      m_vertical(new QScrollBar(Qt::Vertical, window)),
      m_horizontal(new QScrollBar(Qt::Horizontal, window)), m_view(form)
{
    for (QScrollBar *bar : {m_vertical, m_horizontal}) {
        bar->setObjectName(bar == m_vertical ? QStringLiteral("scrFormV")
                                             : QStringLiteral("scrFormH"));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { scrollTo(QPoint(m_horizontal->value(), m_vertical->value())); });
    }
    window->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { showInView(now); });
}

void FormScroll::addControl(QWidget *control)
{
    // The current position is taken as the unscrolled one, so a control has to be added while the
    // offset is zero, and has to live as long as the form can scroll.
    m_places.insert(control, control->pos());
}

bool FormScroll::scrolls() const
{
    return m_vertical->isVisibleTo(m_window) || m_horizontal->isVisibleTo(m_window);
}

void FormScroll::setWindowSize(QSize size)
{
    // A bar takes room from the other direction, which may then need its own bar too.
    const int barWidth = m_vertical->sizeHint().width();
    const int barHeight = m_horizontal->sizeHint().height();
    QSize view(size.width(), size.height() - m_top);
    bool vertical = view.height() < m_form.height();
    bool horizontal = view.width() < m_form.width();
    if (vertical)
        view.rwidth() -= barWidth;
    // With a form of 800 × 600, a top of 20 and bars of 16, a window of 800 × 610 gives a view of
    // 800 × 590. The vertical bar cuts the width to 784, so the horizontal one is needed too, and
    // the view ends as 784 × 574 with ranges of 16 and 26.
    if (!horizontal && view.width() < m_form.width()) {
        horizontal = true;
    }
    if (horizontal)
        view.rheight() -= barHeight;
    // Reached only when the horizontal bar took the missing height, so the width needs no further
    // check.
    if (!vertical && view.height() < m_form.height()) {
        vertical = true;
        view.rwidth() -= barWidth;
    }
    m_view = view;
    m_vertical->setVisible(vertical);
    m_horizontal->setVisible(horizontal);
    m_vertical->setGeometry(view.width(), m_top, barWidth, view.height());
    m_horizontal->setGeometry(0, m_top + view.height(), view.width(), barHeight);
    // A direction without a bar gets the range 0 to 0, which pulls its value, and through
    // valueChanged the offset, back to 0.
    m_vertical->setRange(0, vertical ? m_form.height() - view.height() : 0);
    m_horizontal->setRange(0, horizontal ? m_form.width() - view.width() : 0);
    m_vertical->setPageStep(view.height());
    m_horizontal->setPageStep(view.width());
    m_vertical->setSingleStep(20);
    m_horizontal->setSingleStep(20);
    m_vertical->raise();
    m_horizontal->raise();
    scrollTo(QPoint(m_horizontal->value(), m_vertical->value()));
}

void FormScroll::scrollTo(QPoint offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    // Each move starts from the recorded place, not the current position, so repeated scrolling
    // adds up no error.
    for (auto it = m_places.cbegin(); it != m_places.cend(); ++it)
        it.key()->move(it.value() - offset);
}

void FormScroll::showInView(QWidget *focused)
{
    // focusChanged comes for the whole application: now is null when focus is lost and may belong
    // to another window, for which mapTo would not work.
    if (!focused || !scrolls() || !m_window->isAncestorOf(focused))
        return;
    // The control's place in the form, without the scroll.
    const QRect at(focused->mapTo(m_window, QPoint(0, 0)) + m_offset - QPoint(0, m_top),
                   focused->size());
    // Each direction moves by the least that shows the control. In a view 574 high at offset 0, a
    // control whose bottom is 589 needs 589 + 1 - 574 = 16. If both edges stick out, the left or
    // top one wins.
    QPoint to = m_offset;
    if (at.left() < to.x())
        to.setX(at.left());
    else if (at.right() >= to.x() + m_view.width())
        to.setX(at.right() + 1 - m_view.width());
    if (at.top() < to.y())
        to.setY(at.top());
    else if (at.bottom() >= to.y() + m_view.height())
        to.setY(at.bottom() + 1 - m_view.height());
    // Going through the bars clamps the target to their ranges and keeps them in step with the
    // offset.
    m_horizontal->setValue(to.x());
    m_vertical->setValue(to.y());
}

bool FormScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Wheel && scrolls()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const bool sideways = wheel->modifiers() & Qt::ShiftModifier || !m_vertical->isVisible();
        QScrollBar *bar = sideways ? m_horizontal : m_vertical;
        const QPoint delta = wheel->angleDelta();
        // A usual wheel notch is 120, so it moves the form by 1 × 20 × 3 = 60 pixels; the minus
        // below makes a positive delta scroll back towards the start.
        const int steps = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
        bar->setValue(bar->value() - steps * bar->singleStep() * 3);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
