#pragma once

#include "cli/arguments.h"
#include "cli/polltally.h"
#include "cli/stopsignal.h"
#include "features/form/headlessform.h"
#include "features/stream/datalog.h"
#include "modbus/exchange.h"
#include "modbus/reply.h"
#include "modbus/transactionresult.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Controller;

// One run of the poll subcommand: the window's polling started with cmdOneM (with several
// addresses, each tick queries the next one in turn), one result line per sound reply, until
// --count queries, Ctrl-C or SIGTERM, a message box, an exception, or the device going away;
// then the summary on stderr, by verdict and per address (PollTally). An address that never
// gave a sound reply ends the run with exit 3. Each query's transaction gives its result: a
// query that gets
// no sound reply within --timeout beyond its time on the line, or before the next one goes
// out, counts as timed out. With --csv, the data log beside it: a row a
// query, as the window writes it; a write that fails stops the log, not the poll, and the run
// ends with exit 4. A network port whose connection is lost is reconnected with a bounded
// back-off for --reconnect-for: meanwhile every tick is a query with no reply (a none row);
// the run ends with exit 4 only when no connection came in that time.
class PollRun : public QObject {
    Q_OBJECT
public:
    // messageExit: the status the session's message observer sets for the first box shown.
    PollRun(const Arguments &args, Controller &controller, HeadlessForm &form,
            const QString &deviceLabel, int &messageExit);

    // Polls until stopped; returns the exit status.
    int run();

private:
    void querySent(Reply *reply);
    void eventHandled(int event);
    // The connection is lost: ride it out, or end the run.
    void lost();
    // A tick while the connection is down: a query that could not go out.
    void tickedWhileDown();
    // Whether a lost connection is ridden out: a network port, --reconnect-for not 0.
    bool ridesOut() const;
    // A query that could not go out while the connection is down: none, in the tally and the
    // data log.
    void noReplyWhileDown(const SendBuf &query);
    void reconnect();
    void exchanged(const Exchange &record);
    void ended(const Reply &reply);
    // Stops the ticks; the query on its way still gets its chance to be answered.
    void stop();
    // Ends the run; the first status given is the one it ends with.
    void finish(int status);
    // cmdStopOnce; false when it could not be clicked, which ends the run.
    bool stopTicks();

    const Arguments &m_args;
    Controller &m_controller;
    HeadlessForm &m_form;
    const QString m_deviceLabel;
    int &m_messageExit;

    QEventLoop m_loop;
    StopSignal m_stopSignal;
    qint64 m_queries = 0;          // written
    PollTally m_tally;             // ended, by verdict
    qint64 m_lateReplies = 0;      // sound replies that came after their query's wait
    QList<int> m_lateAddresses;    // and the addresses of the queries they answer
    QPointer<Reply> m_outstanding; // the last query, while it awaits its reply
    int m_outstandingAddress = 0;
    bool m_stopping = false;
    int m_nextAddress = 0; // poll --address 1,2,17: the index of the next tick's address
    int m_status = ExitCode::Ok;
    DataLog m_log;
    bool m_logFailed = false;
    // Down: since when, the next attempt's delay, the last query's frame (the rows of the
    // queries that could not go out), and why the connection went.
    bool m_down = false;
    QElapsedTimer m_downFor;
    QTimer m_reconnect;
    std::chrono::milliseconds m_backOff{0};
    SendBuf m_lastQuery{};
    QString m_lostReason;
};
