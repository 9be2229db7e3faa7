#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class LinePort;

// The end of a frame shorter than awaited (an exception), or of a burst of stray bytes, found
// as Modbus RTU finds it: the line falls silent for 3.5 characters. It looks at how many bytes
// the port holds, without taking them.
class SilenceWatch : public QObject {
    Q_OBJECT
public:
    explicit SilenceWatch(LinePort &port, QObject *parent = nullptr);

    // Watches until the line falls silent after some bytes came (held: those already taken
    // from the port), then emits silent() once. Stops when the owed bytes are waiting at the
    // port (0: none are owed), or when stopped. afterRequest: the first look is due once the
    // request and the shortest reply could have crossed the line, else after one silence.
    void start(int owed, int held, bool afterRequest);
    void stop() { m_timer.stop(); }
    // When the last look found more bytes than the one before (steady clock, ns): the time the
    // frame that the silence ends was last seen growing. 0 before any.
    qint64 lastGrowthNs() const { return m_grewNs; }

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
    int m_held = 0;
    int m_count = -1; // bytes seen at the last look
    int m_gapMs = 0;
    qint64 m_grewNs = 0;
};
