#pragma once

#include "cli/arguments.h"
#include "cli/recordingform.h"
#include "features/controller.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <memory>

// One run of phcal-cli: the window's controller on a headless form, driven by the parsed
// command line. The commands are the window's own; this class only fills the fields,
// clicks, waits for the reply and reads the fields back.
class Session {
public:
    explicit Session(Arguments args);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Runs the subcommand; returns the process's exit status.
    int run();

private:
    enum class Wait { Reply, Timeout, DeviceLost };
    using Accept = std::function<bool(const QByteArray &RecvBuf)>;

    int openPort();
    // Clicks a request command, waits for its reply, sends it again on a timeout as
    // --retries says. Returns an exit status; Ok when a reply was decoded.
    int request(const Control &button, const Accept &accept = {});
    Wait waitForReply(const Accept &accept);
    // request(), and on a timeout says so on stderr.
    int requestReported(const Control &button);

    int measure();
    int poll();
    int scan();
    int readCoef();
    int readPoint();
    int writeCoef();
    int computeCoef();
    int readAddress();
    int changeAddress();

    // The request fields of the measurement and parameter reads.
    void setMeasurementFields();
    // The exchange's request and reply with one result field.
    void emitExchange(const QString &key, const QString &value) const;
    void reportNoReply() const;

    Arguments m_args;
    RecordingForm m_form;
    std::unique_ptr<Controller> m_controller;
    QString m_deviceLabel;              // "COM4 (/dev/ttyUSB0)"
    int m_messageExit = ExitCode::Ok;   // set by the first message box a command shows
    bool m_written = false;             // the last click wrote its frame
    RecordingForm::SlotWrites m_values; // slots the accepted reply wrote
};
