#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QWidget;

// Paints a window at most once a frame: the first change after a paint waits one frame for
// those that follow, and they are painted together. A query changes the window twice (its
// request: the yellow lamp, the reply box cleared; its reply: the dump, the counters, the
// green lamp), a few milliseconds apart on a fast line: painted as one. What the widgets
// hold changes at once; only their pixels wait. An expose (the window shown, uncovered) is
// painted at once, as before.
class FramePacer : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFrame{16};

    explicit FramePacer(QWidget *window);

    // How long a change waits for the next (a test's longer frame; kFrame by default).
    void setFrame(std::chrono::milliseconds frame) { m_frame.setInterval(frame); }
    // Whether a change waits for its frame.
    bool holding() const { return m_frame.isActive(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QTimer m_frame;
    bool m_painting = false;
};
