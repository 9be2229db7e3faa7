#pragma once

#include <QObject>

class Polling;

// The window's polling held off while features drive the line on their own (the bus scan, the
// watch of several sensors): requests of both would collide on the line. It runs again, if it
// ran, when the last of them lets go.
class PollingPause : public QObject {
    Q_OBJECT
public:
    explicit PollingPause(Polling &polling, QObject *parent = nullptr);

    void hold();
    void release();
    // Before each request of a holder: polling the operator started again meanwhile is held
    // off too.
    void enforce();
    // Whether the window's polling ran and is held off now.
    bool holdsPolling() const { return m_paused; }

signals:
    void changed(bool holdsPolling);

private:
    void pause();

    Polling &m_polling;
    int m_holders = 0;
    bool m_paused = false;
};
