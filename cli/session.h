#pragma once

#include "cli/arguments.h"
#include "features/form/controller.h"
#include "features/form/headlessform.h"
#include "features/stream/traffictrace.h"

#include <QByteArray>
#include <QJsonObject>

#include <memory>
#include <optional>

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
    int runCommand();
    enum class Wait {
        Reply,
        Exception,
        Timeout,
        DeviceLost,
        NotWritten,
        ClosedByPeer,
        EchoUnknown
    };

    int openPort();
    // Clicks a request command and waits for its sound reply; its reply sends it again, as
    // --retries says, when none came in time (nothing, or only unsound replies). Returns an
    // exit status; Ok when a sound reply was decoded (m_reply).
    // retries: this request's, instead of --retries.
    int request(const Control &button, std::optional<int> retries = std::nullopt);
    Wait waitForReply(Reply &reply);
    Transport &transport() { return m_controller->transport(); }
    // request(), and when it fails says why on stderr.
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
    // After an address change that was not confirmed: asks the new address, then the old, and
    // says where the sensor answers; the exit status.
    int findChangedSensor(quint8 from, quint8 to);
    // A short read at address; its sound reply, or none.
    std::optional<Exchange> askAt(quint8 address);

    // The request fields of the measurement and parameter reads.
    void setMeasurementFields();
    // The exchange's request and reply with one result field, a number (shown: its text as
    // the window shows it, the plain line); the exit status of the write.
    int emitExchange(const QString &key, Reading::Quantity quantity) const;
    void reportNoReply(bool withHint = true) const;
    // The register word of a one-register reply (m_reply).
    quint16 replyWord() const;
    // A note when the window shows a row's word otherwise than the register holds it.
    void noteShownAs(int row, quint16 word) const;
    // The coefficient word as a number: hundredths, written with the window's three decimals.
    static QString coefficientText(quint16 word);
    // Why compute-coef gave no positive coefficient (its likely cause); empty when it did.
    QString nonPositiveCause(float coefficient) const;
    // The whole wait of a request: "400 ms (300 ms and 100 ms for the network)".
    QString wholeWait() const;

    Arguments m_args;
    HeadlessForm m_form;
    std::unique_ptr<Controller> m_controller;
    std::unique_ptr<TrafficTrace> m_trace;
    bool m_traceFailed = false;        // a write of the trace failed; it stopped
    QString m_deviceLabel;             // "COM4 (/dev/ttyUSB0)"
    int m_messageExit = ExitCode::Ok;  // set by the first message box a command shows
    Exchange m_reply;                  // the sound reply (or the exception) taken
    SendBuf m_lastRequest{};           // the request last waited for
    std::optional<Exchange> m_unsound; // the last unsound reply to the request, if any
    std::optional<Exchange> m_refused; // a reply the network port refused (MBAP, transaction)
    QString m_closedBy;                // why the peer closed the connection during the wait
    qint64 m_lateReplies = 0;          // sound replies that came after their request's wait
    QString m_refusal;                 // why the port would not take the request
};
