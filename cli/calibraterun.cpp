/*
 * Runs one guided two-point calibration from the command line, turning the assistant's steps into
 * prompts, typed answers and an exit status. run() is a straight sequence of alkaline point, acid
 * point, coefficient, write with read-back, check, record; it blocks in waitUntil() between steps.
 * While it blocks, a nested event loop lets the assistant, the port, standard input and the stop
 * signal change shared state, and their slots quit that loop so the condition is tested again.
 * Prompts, notes and live readings share standard error, so an unfinished live line has to be
 * closed before other text is written.
 */
#include "cli/calibraterun.h"

#include "cli/output.h"
#include "cli/recordsrun.h"
#include "features/calibration/stabilitytext.h"
#include "features/form/controller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

using Assistant = CalibrationAssistant;
using Step = Assistant::Step;
using Outcome = Assistant::WriteOutcome;

QString word(const std::optional<int> &w)
{
    return w ? QString::number(*w) : QStringLiteral("-");
}

// The sensor as the options give it; the acceptance limit and the interval the tag had last
// time unless given.
Assistant::Sensor sensorOf(const Arguments &args)
{
    // An option given wins over the tag's earlier record, which wins over the default already in
    // Sensor. With --accept 0.1 and no --interval, the store is still read, the limit is 0.1 and
    // the interval comes from the first earlier record.
    Assistant::Sensor sensor;
    sensor.address = args.address;
    sensor.tag = args.tag;
    sensor.operatorName = args.operatorName;
    BufferTable::pairFromText(args.pair, &sensor.pair);
    // Needs sensor.pair from the line above, because without --check the check buffer is chosen
    // from the pair. A --check value that names no buffer of the table leaves the default of
    // Sensor in place.
    sensor.check = args.check ? BufferTable::ofNominal(*args.check).value_or(sensor.check)
                              : BufferTable::defaultCheck(sensor.pair);
    QList<CalibrationRecord> earlier;
    if (!args.accept || !args.interval) {
        // Only read: a calibration refused before it starts makes no store.
        CalibrationStore store(storeOf(args));
        // Must come before list(), so that looking for earlier records does not create the
        // database. The status of list() is dropped on purpose: with no record found the defaults
        // apply, and the calibration can go on.
        store.setMakeWhenMissing(false);
        (void)store.list({args.tag, {}}, &earlier);
    }
    sensor.acceptLimit =
        args.accept.value_or(earlier.isEmpty() ? sensor.acceptLimit : earlier.first().acceptLimit);
    sensor.intervalDays = args.interval.value_or(earlier.isEmpty() ? sensor.intervalDays
                                                                   : earlier.first().intervalDays);
    for (const auto &[nominal, lot] : args.lots)
        if (const auto buffer = BufferTable::ofNominal(nominal))
            sensor.lots.append({*buffer, {lot.lot, lot.expiry}});
    sensor.expiredReason = args.expiredReason;
    return sensor;
}

// Why the sensor step did not go on, said for the command line.
QString refusalText(Assistant::Refusal refusal, const Assistant::Sensor &sensor)
{
    // Expired is told apart because the operator can answer it with another bottle or a reason.
    // Any other refusal gets the address message at the end.
    if (refusal == Assistant::Refusal::Expired) {
        QStringList which;
        for (const BufferTable::Buffer b : sensor.expired())
            which << Cli::tr("%1 (lot %2, expired %3)")
                         .arg(BufferTable::shown(BufferTable::nominal(b)), sensor.lotOf(b).lot,
                              sensor.lotOf(b).expiry);
        return Cli::tr("a buffer is past its expiry date: %1; use a fresh one, or give "
                       "--expired-reason TEXT to use it anyway (--yes never does)")
            .arg(which.join(QStringLiteral(", ")));
    }
    return Cli::tr("cannot start the point: check --address (1 to 247)");
}

} // namespace

// The store is built before the assistant, which is handed a reference to it. Whether live
// readings are rewritten in place depends on standard error being a terminal, since they are
// written there; standard output may be redirected without changing that.
CalibrateRun::CalibrateRun(const Arguments &args, Controller &controller,
                           const QString &deviceLabel)
    : m_args(args), m_controller(controller), m_deviceLabel(deviceLabel),
      m_store(std::make_unique<CalibrationStore>(storeOf(args))),
      m_terminal(::isatty(STDERR_FILENO) == 1)
{
    AssistantSettings settings;
    settings.samplingPeriod = args.samplePeriod;
    settings.replyTimeout = args.timeout;
    settings.stability.window = args.stableWindow;
    m_assistant = std::make_unique<Assistant>(controller, *m_store, settings);
    // The slot only sets the flag and quits the loop; the code that was waiting then sees
    // m_stopped and winds up in its own place. m_loop is null when nothing waits, and the flag is
    // then found by the next waitUntil().
    connect(&m_stopSignal, &StopSignal::stopRequested, this, [this] {
        m_stopped = true;
        if (m_loop)
            m_loop->quit();
    });
    const auto wake = [this] {
        if (m_loop)
            m_loop->quit();
    };
    // Every signal connected here stands for something a waitUntil() condition or its port test
    // looks at. A new condition that depends on another event needs its own wake connection, or
    // the wait would sleep through the change.
    connect(m_assistant.get(), &Assistant::liveChanged, this, [this, wake] {
        showLive();
        wake();
    });
    connect(m_assistant.get(), &Assistant::coefficientChanged, this, wake);
    connect(&controller.MSComm1(), &LinePort::lost, this, wake);
    connect(m_assistant.get(), &Assistant::writeChanged, this, wake);
    connect(m_assistant.get(), &Assistant::finished, this, wake);
    m_input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_input.get(), &QSocketNotifier::activated, this, &CalibrateRun::onInput);
}

CalibrateRun::~CalibrateRun() = default;

// Collects typed bytes and queues whole lines for readLine(). A read may hold several lines or a
// part of one: "\nye" followed by "s\n" queues an empty line and then "yes". Decoding waits for
// the newline, so a UTF-8 character split between two reads stays whole.
void CalibrateRun::onInput()
{
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // A failed read counts as the end of the input too. The notifier is switched off because a
        // descriptor at its end stays readable and would activate again without pause.
        m_inputEnded = true;
        m_input->setEnabled(false);
    } else {
        m_typed.append(buffer, qsizetype(n));
        qsizetype end;
        while ((end = m_typed.indexOf('\n')) >= 0) {
            m_lines.append(QString::fromUtf8(m_typed.left(end)).trimmed());
            m_typed.remove(0, end + 1);
        }
    }
    if (m_loop)
        m_loop->quit();
}

// Asks the port itself instead of remembering the lost signal, so the answer holds at whatever
// moment it is asked.
bool CalibrateRun::portGone() const
{
    return !m_controller.MSComm1().portOpen();
}

// Ends a run that was cut short and picks the status: a port that is gone gives IoFailed even if
// the operator also pressed Ctrl-C, otherwise Stopped. Callers pass only what was or was not done
// so far, and the port's name is put before it when needed.
int CalibrateRun::stopped(const QString &why)
{
    endLiveLine();
    // The port went away: nothing more can be read or written, whatever the step.
    if (portGone()) {
        note(Cli::tr("%1 went away: %2").arg(m_deviceLabel, why));
        return ExitCode::IoFailed;
    }
    note(why);
    return ExitCode::Stopped;
}

// Blocks until done() holds, and returns false on a stop or a lost port. done() is tested first,
// so a result that came in just before the port went away still counts, whereas a stop request
// turns even a fulfilled condition into false. Call it from the run's own sequence, not from a
// slot the loop runs: an inner call would leave m_loop null, and the outer loop could no longer be
// woken.
bool CalibrateRun::waitUntil(const std::function<bool()> &done)
{
    while (!done()) {
        if (m_stopped || portGone())
            return false;
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    return !m_stopped;
}

// Lines queued before the input ended are still handed out one by one; after the last of them the
// answer is empty at once. An empty optional therefore means a stop, a lost port or the end of the
// input, while a bare Enter is an empty string.
std::optional<QString> CalibrateRun::readLine()
{
    if (!waitUntil([this] { return !m_lines.isEmpty() || m_inputEnded; }) || m_lines.isEmpty())
        return std::nullopt;
    return m_lines.takeFirst();
}

// Anything but "y" or "yes", in either case, is a no, including a bare Enter, the end of the
// input, a stop and a lost port. The caller has to look at m_stopped or the port if it needs to
// tell these apart.
bool CalibrateRun::ask(const QString &question)
{
    endLiveLine();
    if (m_args.yes) {
        writeLine(stderr, question + QStringLiteral(" [y/N] y (--yes)"));
        return true;
    }
    writeText(stderr, question + QStringLiteral(" [y/N] "));
    // The readings go on meanwhile; their lines would bury the question.
    m_asking = true;
    const auto answer = readLine();
    m_asking = false;
    if (!answer)
        writeLine(stderr, Cli::tr("(no answer: no)"));
    return answer && (answer->compare(QLatin1String("y"), Qt::CaseInsensitive) == 0 ||
                      answer->compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0);
}

// Asks in the given order and gives up at the first no, so true means that each question was
// accepted. An empty list is true without a prompt, which takePoint() relies on for --no-wait.
bool CalibrateRun::confirm(const QList<Assistant::Question> &questions)
{
    for (const Assistant::Question q : questions) {
        QString text;
        switch (q) {
        case Assistant::Question::StillMoving:
            text = Cli::tr("the reading is not stable yet: %1; take it anyway?")
                       .arg(StabilityText::notStable(m_assistant->live(), m_assistant->settings()));
            break;
        case Assistant::Question::PointsClose:
            // Dereferences the live raw value, so this question may only be raised while there is
            // a reading. The distance is taken from the alkaline point, which has to be stored by
            // then.
            text = Cli::tr("the two raw readings are only %1 apart (less than %2): the "
                           "probe may not have moved, or the same buffer was used twice; "
                           "take it anyway?")
                       .arg(std::abs(*m_assistant->live().raw -
                                     m_assistant->point(Step::Alkaline).raw))
                       .arg(m_assistant->settings().minPointDistance);
            break;
        case Assistant::Question::OutsideHint:
            text = Cli::tr("the coefficient %1 lies outside the hint 0.2-5.0; write it "
                           "anyway?")
                       .arg(m_assistant->coefficient());
            break;
        case Assistant::Question::NotVerified:
            text = Cli::tr("the sensor did not confirm the coefficient; record it as "
                           "not verified?");
            break;
        }
        if (!ask(text))
            return false;
    }
    return true;
}

// Called at each change of the live state. It stays silent while a question is open, outside the
// two coefficient points and once the point is taken, so that a late change cannot draw over the
// "taken" note.
void CalibrateRun::showLive()
{
    if (m_asking)
        return;
    const Step step = m_assistant->step();
    if (step != Step::Alkaline && step != Step::Acid)
        return;
    const Assistant::Live &live = m_assistant->live();
    if (live.taken)
        return;
    // The count starts again with each point. If 12 samples were shown for the first buffer,
    // sample 1 of the second is below 12, so the mark drops to 0 and that reading is printed;
    // without this a log would miss the first 12.
    if (live.samples < m_samplesShown) // a new point
        m_samplesShown = 0;
    QString line =
        Cli::tr("raw %1").arg(live.raw ? QString::number(*live.raw) : QStringLiteral("-"));
    line += live.temperature ? Cli::tr("  %1 degC").arg(*live.temperature, 0, 'f', 2)
                             : Cli::tr("  temperature -");
    if (live.buffer)
        line += Cli::tr("  buffer %1%2")
                    .arg(BufferTable::shown(live.buffer->pH))
                    .arg(live.buffer->outOfTable ? Cli::tr(" (out of its table)") : QString());
    const StabilityVerdict &v = live.stability;
    // A failed read is shown ahead of the verdict, which would otherwise look like news while it
    // rests on earlier readings. The stable branch dereferences settleSeconds and so relies on it
    // being set whenever stable is.
    if (live.lastRead != WindowRequest::Result::Sound)
        line += Cli::tr("  read failed: %1").arg(describe(live.lastRead));
    else if (live.stable)
        line += Cli::tr("  stable (spread %1, slope %2/min) after %3 s")
                    .arg(v.spread)
                    .arg(v.slopePerMinute, 0, 'f', 2)
                    .arg(*live.settleSeconds, 0, 'f', 1);
    else
        line += Cli::tr("  %1 (spread %2, slope %3/min)  %4 s")
                    .arg(v.covered ? Cli::tr("moving") : Cli::tr("watching"))
                    .arg(v.spread)
                    .arg(v.slopePerMinute, 0, 'f', 2)
                    .arg(live.elapsedSeconds, 0, 'f', 1);
    if (m_terminal) {
        // One line, rewritten in place: carriage return, the text, erase to its end.
        writeText(stderr, QStringLiteral("\r") + line + QStringLiteral("\x1b[K"));
        m_liveShown = true;
    } else if (live.samples > m_samplesShown) {
        // A line a reading, once its raw value and its temperature are both in.
        m_samplesShown = live.samples;
        writeLine(stderr, line);
    }
}

// The flag makes repeated calls harmless: the newline is written once after a line rewritten in
// place, and not at all when standard error is no terminal.
void CalibrateRun::endLiveLine()
{
    if (m_liveShown) {
        std::fputs("\n", stderr);
        m_liveShown = false;
    }
}

// Waits for a usable reading and offers it to the assistant until live().taken is set. take() may
// accept it, have nothing to take yet, or return questions, and take(true) accepts in spite of
// them. Callers only compare the result with Ok.
int CalibrateRun::takePoint()
{
    // --no-wait takes the first reading: a line typed ahead is the next prompt's Enter, not a
    // hurry for this point.
    const bool hurry = !m_args.noWait;
    while (!m_assistant->live().taken) {
        // Anything typed before this wait is dropped, so a line found later is a fresh Enter. With
        // three newlines piped in, the first answers the first prompt and the rest vanish here;
        // with --no-wait they stay queued and answer the second buffer's prompt and the check's.
        if (hurry)
            m_lines.clear();
        if (!waitUntil([this, hurry] {
                // At once: the first reading and its temperature.
                const Assistant::Live &live = m_assistant->live();
                // A failed temperature read is enough as well, since a sensor that gives no
                // temperature would otherwise hold up --no-wait for good.
                const bool once =
                    m_args.noWait &&
                    (live.temperature || live.lastTemperature != WindowRequest::Result::Sound);
                return (m_assistant->readingCurrent() && (live.stable || once)) ||
                       (hurry && !m_lines.isEmpty());
            }))
            return portGone() ? ExitCode::IoFailed : ExitCode::Stopped;
        // Enter while it settles: take it now, after the question. That Enter is taken here,
        // not as the question's answer.
        const bool early = hurry && !m_lines.isEmpty();
        if (hurry)
            m_lines.clear();
        const Assistant::Advance a = m_assistant->take();
        if (a.done || a.ask.isEmpty())
            continue; // taken, or no reading yet
        QList<Assistant::Question> questions = a.ask;
        // When StillMoving was the only question, the list is now empty, confirm() returns true
        // without a prompt and take(true) accepts the reading.
        if (m_args.noWait)
            questions.removeAll(Assistant::Question::StillMoving);
        // Nobody pressed Enter, so the reading merely lost its stability between the wait and
        // take(). Waiting on is right here; a question would interrupt an operator who asked for
        // nothing.
        if (questions.contains(Assistant::Question::StillMoving) && !early)
            continue;
        // A no to StillMoving alone goes back to waiting for a stable reading. A no to a list that
        // holds PointsClose ends the point, whichever of its questions was refused.
        if (confirm(questions)) {
            m_assistant->take(true);
        } else if (questions.contains(Assistant::Question::PointsClose)) {
            // Asked again at every reading otherwise.
            return ExitCode::Stopped;
        }
    }
    endLiveLine();
    const CalibrationPoint &p = m_assistant->point(m_assistant->step());
    note(Cli::tr("taken: raw %1%2")
             .arg(p.raw)
             .arg(p.beforeStable ? Cli::tr(" (before it was stable)") : QString()));
    return ExitCode::Ok;
}

// Each next() leaves the current step, so the order of calls here has to follow the assistant's
// steps. A call that is refused or returns questions has not moved on; next(true) repeats it with
// the questions accepted.
int CalibrateRun::run()
{
    // A shared store is connected from the start, so that a server that goes away meanwhile
    // is told as lost; whatever is wrong with it now is told when the record is stored, which
    // it does not stop. A file is made only when a record goes into it.
    if (m_store->shared())
        (void)m_store->open();
    m_assistant->start();
    m_assistant->setSensor(sensorOf(m_args));
    if (m_args.note)
        m_assistant->setNote(*m_args.note);

    for (const Step point : {Step::Alkaline, Step::Acid}) {
        const double nominal = BufferTable::nominal(m_assistant->pointBuffer(point));
        writeLine(stderr, Cli::tr("put the probe in the %1 buffer, then press Enter")
                              .arg(BufferTable::shown(nominal)));
        // Ctrl-C, or the end of the input: nobody is there to say the probe is in the buffer.
        if (!readLine()) {
            if (portGone())
                return stopped(Cli::tr("calibration stopped before the %1 point was taken; "
                                       "nothing was written or recorded")
                                   .arg(BufferTable::shown(nominal)));
            note(m_stopped ? Cli::tr("calibration stopped (Ctrl-C) before the %1 point was "
                                     "taken; nothing was written or recorded")
                                 .arg(BufferTable::shown(nominal))
                           : Cli::tr("the input ended before the %1 point was taken: nobody "
                                     "said the probe is in its buffer; nothing was written or "
                                     "recorded")
                                 .arg(BufferTable::shown(nominal)));
            return ExitCode::Stopped;
        }
        // Called after Enter and not before, so the new point does not begin while the probe is
        // still on its way to the buffer. The first pass also leaves the sensor step, which is
        // where an expired buffer or a bad address is refused.
        const Assistant::Advance a = m_assistant->next();
        if (!a.done) {
            note(refusalText(a.refusal, m_assistant->sensor()));
            return ExitCode::Usage;
        }
        // The status of takePoint() is not passed on: stopped() works it out again from the port,
        // along with the matching message.
        if (const int status = takePoint(); status != ExitCode::Ok)
            return stopped(Cli::tr("calibration stopped; nothing was written or recorded"));
        const CalibrationPoint &p = m_assistant->point(point);
        if (p.error())
            note(Cli::tr("as found: the sensor showed pH %1 in the %2 buffer (%3 at %4), off by "
                         "%5")
                     .arg(*p.shownPh, 0, 'f', 2)
                     .arg(BufferTable::shown(p.nominal))
                     .arg(p.valueAtTemperature.value_or(p.nominal), 0, 'f', 3)
                     .arg(p.temperature
                              ? QString::number(*p.temperature, 'f', 1) + QStringLiteral(" degC")
                              : Cli::tr("an unknown temperature"))
                     .arg(*p.error(), 0, 'f', 3));
    }

    // The coefficient may arrive later than this call returns, so computed() is awaited before
    // coefficient() is read for the note.
    m_assistant->next();
    if (!waitUntil([this] { return m_assistant->computed(); }))
        return stopped(Cli::tr("calibration stopped; nothing was written or recorded"));
    note(Cli::tr("coefficient %1 (raw %2 at %3, %4 at %5)%6")
             .arg(m_assistant->coefficient())
             .arg(m_assistant->point(Step::Alkaline).raw)
             .arg(BufferTable::shown(m_assistant->point(Step::Alkaline).nominal))
             .arg(m_assistant->point(Step::Acid).raw)
             .arg(BufferTable::shown(m_assistant->point(Step::Acid).nominal))
             .arg(m_assistant->outsideHint() ? Cli::tr(", outside the hint 0.2-5.0") : QString()));
    Assistant::Advance a = m_assistant->next();
    if (a.refusal == Assistant::Refusal::NotHoldable) {
        note(Cli::tr("calibration stopped: the coefficient %1 is no positive scaling the sensor "
                     "can hold; the probe may not have moved to the second buffer, or the "
                     "buffers were swapped; nothing was written or recorded")
                 .arg(m_assistant->coefficient()));
        return ExitCode::Stopped;
    }
    // Without questions the call above has already gone on to the write, and calling next() again
    // would skip a step.
    if (!a.ask.isEmpty()) {
        if (!confirm(a.ask)) {
            note(Cli::tr("calibration stopped; nothing was written or recorded"));
            return ExitCode::Stopped;
        }
        a = m_assistant->next(true);
    }

    // The write and its read-back; --retries more attempts when the sensor did not confirm.
    const auto written = [this] { return m_assistant->write().outcome != Outcome::Pending; };
    // Attempt 0 is the write that next() began, so --retries 2 allows three writes: attempts 0 and
    // 1 are followed by a retry, and attempt 2 ends the loop. Running out of attempts does not end
    // the calibration; the check and the record still follow.
    for (int attempt = 0;; ++attempt) {
        if (!waitUntil(written)) {
            // The request may have left: the sensor may hold the new coefficient now.
            return stopped(Cli::tr("calibration stopped during the write: the coefficient %1 may "
                                   "have reached the sensor; read it back with read-coef. "
                                   "Nothing was recorded")
                               .arg(m_assistant->coefficient()));
        }
        const Assistant::WriteState &w = m_assistant->write();
        if (w.outcome == Outcome::Verified) {
            note(Cli::tr("verified: word %1 written, %2 read back")
                     .arg(word(w.wordWritten), word(w.wordReadBack)));
            break;
        }
        switch (w.outcome) {
        case Outcome::Mismatch:
            note(Cli::tr("the sensor holds word %1, not the word %2 written")
                     .arg(word(w.wordReadBack), word(w.wordWritten)));
            break;
        case Outcome::WriteFailed:
            note(Cli::tr("the write failed on %1: %2").arg(m_deviceLabel, describe(w.failure)));
            break;
        case Outcome::ReadFailed:
            note(Cli::tr("the read-back failed on %1: %2").arg(m_deviceLabel, describe(w.failure)));
            break;
        case Outcome::NotWritable:
            note(Cli::tr("the coefficient %1 gives no register word (0-65535)")
                     .arg(m_assistant->coefficient()));
            break;
        default:
            break;
        }
        // NotWritable is not retried, because the same coefficient would again give no register
        // word.
        if (attempt >= m_args.retries || w.outcome == Outcome::NotWritable)
            break;
        note(Cli::tr("writing again (retry %1 of %2)").arg(attempt + 1).arg(m_args.retries));
        m_assistant->retryWrite();
    }

    // Not confirmed is recorded as such, without a question: the exit status says it.
    m_assistant->next(true);
    // As left: the check in its buffer, taken as the points were.
    writeLine(stderr, Cli::tr("check: put the probe in the %1 buffer, then press Enter")
                          .arg(BufferTable::shown(
                              BufferTable::nominal(m_assistant->pointBuffer(Step::Check)))));
    const auto stoppedAtCheck = [this] {
        endLiveLine();
        note(Cli::tr("calibration stopped at the check: the coefficient %1 is in the sensor; "
                     "nothing was recorded, calibrate again to record it")
                 .arg(m_assistant->coefficient()));
        return ExitCode::Stopped;
    };
    // As at the points: nobody said the probe is in the buffer.
    if (!readLine())
        return stoppedAtCheck();
    if (takePoint() != ExitCode::Ok)
        return stoppedAtCheck();
    // Leaving the check step completes the record and tries to store it, which is why record() and
    // saved() are read right after it.
    m_assistant->next();
    const CalibrationRecord &r = m_assistant->record();
    note(Cli::tr("as left: pH %1 in the %2 buffer, off by %3; %4 (limit %5)")
             .arg(r.check.shownPh ? QString::number(*r.check.shownPh, 'f', 2) : QStringLiteral("-"))
             .arg(BufferTable::shown(r.check.nominal))
             .arg(r.check.error() ? QString::number(*r.check.error(), 'f', 3) : QStringLiteral("-"))
             .arg(acceptanceWord(r.verdict))
             .arg(r.acceptLimit));
    const Assistant::Saved &saved = m_assistant->saved();
    if (!saved.stored) {
        // The coefficient is in the sensor now: the record must reach the operator somewhere,
        // whole, in the form asked for, so that records --import can take it in later.
        note((m_args.json ? Cli::tr("the record was not stored in %1: %2; here it is as JSON, "
                                    "for records --import")
                          : Cli::tr("the record was not stored in %1: %2; here it is as CSV, "
                                    "for records --import"))
                 .arg(m_store->shownLocation(), describe(saved.status)));
        const QByteArray offered =
            m_args.json
                ? QJsonDocument(CalibrationRecordFile::json(r)).toJson(QJsonDocument::Compact) +
                      '\n'
                : CalibrationRecordFile::csv({r}).toUtf8();
        // Standard output may be closed or full, and then standard error is the last place left
        // for the record. The bytes are written unchanged, so the copy can still be imported.
        if (const WriteError e = writeOut(offered); !e.ok()) {
            note(Cli::tr("%1; here is the record on standard error instead").arg(e.describe()));
            std::fwrite(offered.constData(), 1, size_t(offered.size()), stderr);
            std::fflush(stderr);
        }
        m_assistant->next();
        return ExitCode::NotStored;
    }
    // An output failure is kept and not returned at once, so that the assistant is still brought
    // to its end below.
    const int shown =
        reported(emitResult(m_args.json, CalibrationRecordFile::json(r), recordLine(r)));
    // Copied before next(), since r refers to the assistant's own record, which that call may
    // change.
    const bool verified = r.verified;
    m_assistant->next();
    // The result is ignored: a stop or a lost port merely cuts this wait short, and the record is
    // already stored. The status then goes by rank: failed output, a port lost before
    // confirmation, and last Ok or NoReply by whether the sensor confirmed.
    waitUntil([this] { return !m_assistant->ending(); });
    if (shown != ExitCode::Ok)
        return shown;
    // Not confirmed because the port went away: the port's failure, the record kept.
    if (!verified && portGone()) {
        note(
            Cli::tr("%1 went away before the sensor confirmed the coefficient").arg(m_deviceLabel));
        return ExitCode::IoFailed;
    }
    return verified ? ExitCode::Ok : ExitCode::NoReply;
}
