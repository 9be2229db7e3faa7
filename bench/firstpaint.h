#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <ctime>

// Watches a window for its first paint. Once that paint has been flushed (the event loop
// comes round again), prints "painted NS" (CLOCK_MONOTONIC) and "rss_kb N" and quits, so
// bench_spawn can time the start-up from outside.
class FirstPaint : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, &FirstPaint::report);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        long long rssKb = 0;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        std::printf("painted %lld\nrss_kb %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec,
                    rssKb);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    bool m_seen = false;
};
