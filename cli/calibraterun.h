#pragma once

#include "cli/arguments.h"
#include "cli/stopsignal.h"
#include "features/calibration/calibrationassistant.h"

#include <QByteArray>
#include <QEventLoop>
#include <QObject>

#include <functional>
#include <memory>

class Controller;
class QSocketNotifier;

// The calibrate subcommand: the window's calibration assistant on the terminal. It prompts
// on stderr before each point, shows the raw reading and its stability on one updating line
// (a line per reading when stderr is not a terminal), takes the point when stable, and asks
// on standard input only where the assistant asks for a confirmation. The record goes to
// stdout: its summary (or JSON), or the whole record as CSV when it could not be stored.
class CalibrateRun : public QObject {
    Q_OBJECT
public:
    CalibrateRun(const Arguments &args, Controller &controller, const QString &deviceLabel);
    ~CalibrateRun() override;

    // Returns the exit status: 0 verified, 3 not confirmed by the sensor, 4 the port went
    // away, 6 not stored, 7 stopped by the operator.
    int run();

private:
    // Runs the event loop until done() holds; false when the run was stopped meanwhile, or
    // the port went away.
    bool waitUntil(const std::function<bool()> &done);
    bool portGone() const;
    // Ends the run as stopped (why), or as the port's failure when it went away.
    int stopped(const QString &why);
    // The next line typed on standard input; none at its end or when stopped.
    std::optional<QString> readLine();
    // A question answered with y (or --yes).
    bool ask(const QString &question);
    // Takes the point of the current step: when stable, at once with --no-wait, or when
    // Enter is pressed and the operator confirms it is still moving.
    int takePoint();
    // The assistant's questions of an advance, asked in turn; false at the first no.
    bool confirm(const QList<CalibrationAssistant::Question> &questions);
    void showLive();
    void endLiveLine();
    void onInput();

    const Arguments &m_args;
    Controller &m_controller;
    QString m_deviceLabel;
    std::unique_ptr<CalibrationStore> m_store;
    std::unique_ptr<CalibrationAssistant> m_assistant;
    StopSignal m_stopSignal;
    std::unique_ptr<QSocketNotifier> m_input;
    QEventLoop *m_loop = nullptr;
    QByteArray m_typed;     // standard input not yet taken as lines
    QList<QString> m_lines; // whole lines typed
    bool m_inputEnded = false;
    bool m_stopped = false;
    bool m_terminal = false;  // stderr is a terminal: the live line updates in place
    bool m_liveShown = false; // the live line is on the terminal, without its line end
    bool m_asking = false;    // a question waits for its answer: no live lines meanwhile
    int m_samplesShown = 0;   // not a terminal: the readings of the point shown, a line each
};
