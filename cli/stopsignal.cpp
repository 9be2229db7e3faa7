/*
 * Turns SIGINT and SIGTERM into stopRequested() by way of a non-blocking pipe: the handler writes
 * one byte, and a socket notifier wakes the event loop to read it.
 */
#include "cli/stopsignal.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    (void)ignored;
}

} // namespace

StopSignal::StopSignal(QObject *parent) : QObject(parent)
{
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the drain loop below
    // ends once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_intSet = ::sigaction(SIGINT, &action, &m_oldInt) == 0;
    m_termSet = m_intSet && ::sigaction(SIGTERM, &action, &m_oldTerm) == 0;
    // Both handlers or none: if SIGTERM's fails, uninstall() puts SIGINT's old one back.
    if (!m_termSet) {
        uninstall();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char drain[16];
        while (::read(g_pipe[0], drain, sizeof drain) > 0) {
        }
        // Signals whose bytes are drained together give one stopRequested().
        emit stopRequested();
    });
}

StopSignal::~StopSignal()
{
    uninstall();
}

void StopSignal::uninstall()
{
    m_notifier.reset();
    if (m_intSet)
        ::sigaction(SIGINT, &m_oldInt, nullptr);
    if (m_termSet)
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    m_intSet = m_termSet = false;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
