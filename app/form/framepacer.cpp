/*
 * Swallows a window's UpdateRequest events and sends a single one in their place when the frame
 * timer fires; m_painting lets that one pass the filter.
 */
#include "app/form/framepacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FramePacer::FramePacer(QWidget *window) : QObject(window), m_window(window)
{
    m_frame.setSingleShot(true);
    m_frame.setInterval(kFrame);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        // The paint Qt asked for, with every change since: Qt asks for no other meanwhile.
        m_painting = true;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(m_window, &request);
        m_painting = false;
    });
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::UpdateRequest && !m_painting) {
        // A running timer is not restarted, so a steady stream of changes cannot keep putting off
        // the paint.
        if (!m_frame.isActive())
            m_frame.start();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
