#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

// SIGINT (Ctrl-C) and SIGTERM as a Qt signal. A signal handler may only write(2), so the
// handler writes a byte to a pipe and the event loop reads it. While one of these lives the
// two signals no longer end the process; the handlers before it come back when it goes.
// One at a time in a process: the handler knows a single pipe.
class StopSignal : public QObject {
    Q_OBJECT
public:
    explicit StopSignal(QObject *parent = nullptr);
    ~StopSignal() override;
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    // False when the pipe or the handlers could not be set up: the signals end the process.
    bool installed() const { return m_notifier != nullptr; }

signals:
    void stopRequested();

private:
    void uninstall();

    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    bool m_intSet = false;
    bool m_termSet = false;
};
