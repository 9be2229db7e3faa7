/*
 * Stops the polling timer while holders are counted and restarts it at the last release, if a
 * pause had stopped it.
 */
#include "features/form/pollingpause.h"

#include "features/form/polling.h"

PollingPause::PollingPause(Polling &polling, QObject *parent) : QObject(parent), m_polling(polling)
{
}

void PollingPause::pause()
{
    // Timer2 alone: the operator's own stop also brings PictureShow forward, a pause does not.
    if (!m_polling.Timer2().isActive())
        return;
    m_polling.Timer2().stop();
    // Already set when the timer was started again during a hold; it is then stopped without a
    // second signal.
    if (!m_paused) {
        m_paused = true;
        emit changed(true);
    }
}

void PollingPause::hold()
{
    ++m_holders;
    pause();
}

void PollingPause::enforce()
{
    if (m_holders > 0)
        pause();
}

void PollingPause::release()
{
    // A release without a hold is ignored, so the count stays at 0 or above.
    if (m_holders == 0 || --m_holders > 0)
        return;
    if (m_paused) {
        m_paused = false;
        m_polling.Timer2().start();
        emit changed(false);
    }
}
