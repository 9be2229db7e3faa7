#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class LinePort;

// The end of a frame shorter than awaited (an exception, a write echo's CRC tail), found as
// Modbus RTU finds it: the line falls silent for 3.5 characters. It looks at how many bytes
// the port holds, without taking them.
class SilenceWatch : public QObject {
    Q_OBJECT
public:
    explicit SilenceWatch(LinePort &port, QObject *parent = nullptr);

    // Watches until the line falls silent with fewer bytes waiting than owed, then emits
    // silent() once. Stops when the owed bytes are there or, with nothing received, after a
    // second.
    void start(int owed);
    void stop() { m_timer.stop(); }

    // The silence that ends a frame on this port: 3.5 characters of 10 bits (at least 1.75 ms,
    // as RTU fixes above 19200 baud), plus what an adapter or a network may hold bytes back.
    static std::chrono::microseconds frameGap(const LinePort &port);

signals:
    void silent();

private:
    void check();

    LinePort &m_port;
    QTimer m_timer;
    int m_owed = 0;
    int m_count = -1; // bytes waiting at the last look
    int m_gapMs = 0;
    int m_idleMs = 0; // looked for so long with nothing received
};
