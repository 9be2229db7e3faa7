#include "cli/pollrun.h"

#include "cli/click.h"
#include "cli/output.h"
#include "cli/outputfiles.h"
#include "cli/registervalues.h"
#include "features/form/controller.h"
#include "modbus/commevent.h"
#include "modbus/hex.h"
#include "serial/commerror.h"
#include "text/fieldnumber.h"

#include <QDateTime>

namespace {
constexpr std::chrono::milliseconds kFirstBackOff{250};
constexpr std::chrono::milliseconds kLongestBackOff{4000};
} // namespace

PollRun::PollRun(const Arguments &args, Controller &controller, HeadlessForm &form,
                 const QString &deviceLabel, int &messageExit)
    : m_args(args), m_controller(controller), m_form(form), m_deviceLabel(deviceLabel),
      m_messageExit(messageExit), m_tally(args.addresses)
{
    connect(&m_controller.cycle(), &RequestCycle::sent, this, &PollRun::querySent);
    connect(&m_controller.cycle(), &RequestCycle::eventHandled, this, &PollRun::eventHandled);
    connect(&m_controller.transport(), &Transport::exchanged, this, &PollRun::exchanged);
    connect(&m_stopSignal, &StopSignal::stopRequested, this, &PollRun::stop);
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &PollRun::reconnect);
    // health polls for its duration and prints only its report.
    if (m_args.command == Command::Health)
        QTimer::singleShot(m_args.duration.value_or(std::chrono::minutes(1)), this, &PollRun::stop);
    // Several addresses: each tick's query goes to the next one, in turn.
    if (m_args.addresses.size() > 1)
        connect(&m_controller.polling(), &Polling::ticked, this, [this] {
            const int address = m_args.addresses[m_nextAddress];
            m_nextAddress = (m_nextAddress + 1) % int(m_args.addresses.size());
            m_form.setText(Controls::txtStationID, QString::number(address));
        });
    connect(&m_controller.polling(), &Polling::ticked, this, [this] {
        if (m_down)
            tickedWhileDown();
    });
}

int PollRun::run()
{
    if (!m_args.csvLog.isEmpty()) {
        m_log.listen(m_controller.transport());
        m_log.setLine([this] { return SensorNames::lineOf(m_controller.MSComm1()); });
        connect(&m_log, &DataLog::failed, this, [this](const WriteError &e) {
            m_logFailed = true;
            note(Cli::tr("the data log stopped: %1").arg(e.describe()));
            // On standard output the log was the poll's only output: nobody reads it any more
            // (a reader gone with SIGPIPE ignored, a full disk), and the port is let go at once.
            if (stdoutIsStream(m_args))
                finish(ExitCode::IoFailed);
        });
        if (const WriteError e = m_log.start(m_args.csvLog); !e.ok()) {
            note(Cli::tr("--csv: %1").arg(e.describe()));
            return ExitCode::IoFailed;
        }
    }
    m_messageExit = ExitCode::Ok;
    if (const int clicked = clickButton(m_controller, Controls::cmdOneM); clicked != ExitCode::Ok)
        return clicked;
    if (m_messageExit != ExitCode::Ok)
        return m_messageExit;
    // From now on a box shown by a tick (a field the query refuses, a port gone) ends the poll.
    m_form.setMessageAnswerer([this](const Message &) {
        QTimer::singleShot(0, this, [this] { finish(m_messageExit); });
    });
    m_loop.exec();
    m_form.setMessageAnswerer({});
    if (const WriteError e = m_log.stop(); !e.ok()) {
        m_logFailed = true;
        note(Cli::tr("the data log stopped: %1").arg(e.describe()));
    }

    // A query the end came before its reply did got none.
    if (m_outstanding)
        m_tally.count(m_outstandingAddress, QStringLiteral("none"));
    for (const int address : std::as_const(m_lateAddresses))
        m_tally.lateReply(address);
    for (const QString &line : m_tally.summary())
        writeLine(stderr, line);
    if (m_lateReplies > 0)
        note(lateRepliesHint(m_lateReplies, m_args.timeout));
    if (m_status == ExitCode::Ok && m_logFailed)
        return ExitCode::IoFailed;
    if (const QList<int> silent = m_tally.silent(); m_status == ExitCode::Ok && !silent.isEmpty()) {
        QStringList addresses;
        for (const int a : silent)
            addresses << QString::number(a);
        note(Cli::tr("no sound reply from address %1 in %2 on %3")
                 .arg(addresses.join(QStringLiteral(", ")),
                      m_tally.queries() == 1 ? Cli::tr("1 query")
                                             : Cli::tr("%1 queries").arg(m_tally.queries()),
                      m_deviceLabel));
        return ExitCode::NoReply;
    }
    return m_status;
}

void PollRun::querySent(Reply *reply)
{
    // The query before it, if it still waits, ends here: the window's next request cuts it
    // short, and its reply says so first.
    m_lastQuery = reply->request();
    m_outstanding = reply;
    m_outstandingAddress = reply->request()[0];
    connect(reply, &Reply::finished, this, [this, reply] { ended(*reply); });
    ++m_queries;
    if (m_args.polls && m_queries >= *m_args.polls)
        stop();
}

void PollRun::eventHandled(int event)
{
    if (event == CommEvent::kDeviceLost)
        lost();
}

bool PollRun::ridesOut() const
{
    return m_controller.MSComm1().mapsToNetwork() && m_args.reconnectFor.count() > 0 && !m_stopping;
}

void PollRun::lost()
{
    if (m_down)
        return;
    if (!ridesOut()) {
        reportDeviceLost(m_deviceLabel);
        finish(ExitCode::IoFailed);
        return;
    }
    note(m_lostReason.isEmpty() ? Cli::tr("%1 went away").arg(m_deviceLabel) : m_lostReason);
    note(Cli::tr("reconnecting to %1 for up to %2 s; each query meanwhile gets no reply")
             .arg(m_deviceLabel)
             .arg(m_args.reconnectFor.count()));
    m_down = true;
    m_downFor.start();
    // No tick's query finds the port closed meanwhile (which would end the poll with the
    // window's box): the port is not ready until it is open again.
    m_controller.state().CommReady = false;
    m_backOff = kFirstBackOff;
    m_reconnect.start(m_backOff);
}

void PollRun::tickedWhileDown()
{
    if (m_stopping)
        return finish(ExitCode::Ok);
    SendBuf query = m_lastQuery;
    if (const auto address = fieldNumber(m_form.text(Controls::txtStationID)))
        query[0] = quint8(*address);
    ++m_queries;
    noReplyWhileDown(query);
    if (m_args.polls && m_queries >= *m_args.polls)
        finish(ExitCode::Ok);
}

void PollRun::noReplyWhileDown(const SendBuf &query)
{
    m_tally.count(query[0], QStringLiteral("none"));
    // Its row in the data log: a query with no reply.
    Exchange e;
    e.direction = Exchange::Direction::Tx;
    e.wallMs = QDateTime::currentMSecsSinceEpoch();
    e.utcOffsetS = QDateTime::fromMSecsSinceEpoch(e.wallMs).offsetFromUtc();
    e.cmdType = ReplyKind::Measurement;
    e.request = query;
    m_log.take(e);
    TransactionResult none;
    none.cmdType = e.cmdType;
    none.request = query;
    none.writtenWallMs = e.wallMs;
    none.writtenUtcOffsetS = e.utcOffsetS;
    m_log.take(none);
}

void PollRun::reconnect()
{
    if (!m_down)
        return;
    // The port action the run opened the port with.
    m_controller.listSelected(Controls::Combo1);
    if (m_controller.MSComm1().portOpen()) {
        m_down = false;
        note(Cli::tr("reconnected to %1 after %2 s")
                 .arg(m_deviceLabel)
                 .arg(double(m_downFor.elapsed()) / 1000.0, 0, 'f', 1));
        return;
    }
    const auto down = std::chrono::milliseconds(m_downFor.elapsed());
    if (down >= m_args.reconnectFor) {
        note(Cli::tr("no connection to %1 for %2 s: %3")
                 .arg(m_deviceLabel)
                 .arg(m_args.reconnectFor.count())
                 .arg(commErrorText(m_controller.MSComm1().lastOpenError(),
                                    m_controller.MSComm1().deviceName())));
        finish(ExitCode::IoFailed);
        return;
    }
    // Bounded: a gateway back after a restart is found within a few seconds, without a
    // connect a second against one still starting.
    m_backOff = std::min(2 * m_backOff, kLongestBackOff);
    m_reconnect.start(std::min(m_backOff, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              m_args.reconnectFor - down)));
}

void PollRun::exchanged(const Exchange &record)
{
    if (record.isLink() && record.verdict && record.verdict->kind == VerdictKind::DeviceLost)
        m_lostReason = record.note;
    // A late reply is its own query's: the one it answers, by the request it carries.
    if (record.verdict && record.verdict->kind == VerdictKind::Late) {
        ++m_lateReplies;
        m_lateAddresses << record.request[0];
    }
    // Frames that do not end the query: it waits on for a sound reply.
    if (m_args.verbose && m_outstanding && !record.isTx() && record.verdict &&
        !record.endsTransaction() && record.verdict->kind != VerdictKind::Echo &&
        record.verdict->kind != VerdictKind::Noise)
        note(Cli::tr("query %1: %2").arg(m_queries).arg(unsoundText(record)));
}

void PollRun::ended(const Reply &reply)
{
    const TransactionResult &result = reply.result();
    if (m_outstanding == &reply)
        m_outstanding = nullptr;
    if (result.outcome == TransactionResult::Outcome::NotWritten && (m_down || ridesOut())) {
        // The connection went as this query was written (a gateway restarting): it is the
        // first query without a reply, and the poll rides the outage out.
        lost();
        noReplyWhileDown(result.request);
        if (m_stopping || (m_args.polls && m_queries >= *m_args.polls))
            finish(ExitCode::Ok);
        return;
    }
    if (result.outcome == TransactionResult::Outcome::NotWritten) {
        m_tally.count(result.request[0], QStringLiteral("not-written"));
        note(Cli::tr("query %1 did not go out on %2: %3")
                 .arg(m_queries)
                 .arg(m_deviceLabel, result.reason));
        finish(ExitCode::IoFailed);
        return;
    }
    // What the query came to: sound, the verdict of the last frame that came, or none.
    m_tally.count(result.request[0],
                  result.sound()                     ? QStringLiteral("sound")
                  : result.reply.verdict.has_value() ? result.reply.verdict->word()
                                                     : QStringLiteral("none"),
                  qMax(1, result.tries));
    // Acknowledge (05) and busy (06) say the sensor cannot answer now: counted, and the next
    // query asks again. Any other exception is its answer to every query alike.
    const bool transient = result.outcome == TransactionResult::Outcome::Exception &&
                           isTransientException(result.reply.verdict->exceptionCode);
    if (transient) {
        if (m_args.verbose)
            note(Cli::tr("query %1: the sensor answered with exception %2 (%3); asking again at "
                         "the next query")
                     .arg(m_queries)
                     .arg(FormatHex(result.reply.verdict->exceptionCode),
                          exceptionName(result.reply.verdict->exceptionCode)));
        if (m_stopping)
            finish(ExitCode::Ok);
        return;
    }
    if (result.outcome == TransactionResult::Outcome::Exception) {
        reportException(result.reply);
        finish(ExitCode::Exception);
        return;
    }
    if (!result.sound()) {
        if (m_args.verbose && result.reply.verdict &&
            result.reply.verdict->kind == VerdictKind::Exception) // the gateway's: no reply
            note(Cli::tr("query %1: %2").arg(m_queries).arg(unsoundText(result.reply)));
        else if (m_args.verbose && !result.lost)
            note(Cli::tr("query %1: no sound reply within %2 ms")
                     .arg(m_queries)
                     .arg(qRound(result.waitedMs)));
        if (m_stopping)
            finish(ExitCode::Ok);
        return;
    }
    const Exchange &record = result.reply;
    QJsonObject json = exchangeObject(m_form, record);
    json.insert(QStringLiteral("query"), m_queries);
    const QList<RegisterValue> values = registerValues(record);
    json.insert(QStringLiteral("values"), valuesObject(values));
    // The data log's fields too, as numbers like every value: none where the reply did not
    // reach the slot.
    json.insert(QStringLiteral("address"), record.request[0]);
    json.insert(QStringLiteral("function"), record.request[1]);
    for (const Reading::Quantity q : Reading::kMeasured) {
        const std::optional<Reading> r = record.reading(q);
        json.insert(valueKey(q), r ? QJsonValue(r->value()) : QJsonValue());
    }
    QString plain = valuesLine(values);
    if (!m_args.addresses.isEmpty()) // which of the sensors polled in turn it is
        plain = QStringLiteral("address=%1 ").arg(record.request[0]) + plain;
    // The log on standard output is the result there; health's result is its report.
    if (!stdoutIsStream(m_args) && m_args.command != Command::Health)
        if (const int status = reported(emitResult(m_args.json, json, plain));
            status != ExitCode::Ok) {
            finish(status);
            return;
        }
    if (m_stopping)
        finish(ExitCode::Ok);
}

void PollRun::stop()
{
    if (m_stopping) {
        finish(ExitCode::Ok);
        return;
    }
    m_stopping = true;
    if (!stopTicks())
        return;
    if (!m_outstanding)
        finish(ExitCode::Ok);
}

void PollRun::finish(int status)
{
    m_reconnect.stop();
    if (m_status == ExitCode::Ok)
        m_status = status;
    stopTicks();
    m_loop.exit();
}

bool PollRun::stopTicks()
{
    const int clicked = clickButton(m_controller, Controls::cmdStopOnce);
    if (clicked == ExitCode::Ok)
        return true;
    if (m_status == ExitCode::Ok)
        m_status = clicked;
    m_loop.exit();
    return false;
}
