#pragma once

#include "cli/arguments.h"
#include "cli/stopsignal.h"
#include "features/bus/busscan.h"

#include <QEventLoop>
#include <QObject>

class Controller;

// One run of the scan subcommand: the bus scan on the port the session opened, one result
// line per sensor found, its progress on one updating line of stderr when stderr is a
// terminal (nothing there otherwise), cancelled by Ctrl-C or SIGTERM with the finds so far.
class ScanRun : public QObject {
    Q_OBJECT
public:
    ScanRun(const Arguments &args, Controller &controller, const QString &deviceLabel);

    // Scans until done or stopped; returns the exit status: Ok when a sensor answered,
    // NoReply when none did, IoFailed when the port went away or refused a rate.
    int run();

private:
    void progressed(const ScanProgress &progress);
    void found(const ScanFind &find);
    void finished(BusScan::End end);
    void clearProgress();
    // The port is a network one: its rate is the device's own.
    bool network() const;

    const Arguments &m_args;
    Controller &m_controller;
    const QString m_deviceLabel;
    BusScan m_scan;
    StopSignal m_stopSignal;
    QEventLoop m_loop;
    bool m_terminal = false;      // stderr is a terminal: progress is shown there
    bool m_progressShown = false; // an unfinished progress line is on it
    bool m_done = false;          // finished, perhaps before the loop ran
    int m_status = ExitCode::Ok;
};
