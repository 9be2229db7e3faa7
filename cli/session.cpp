#include "cli/session.h"

#include "cli/calibraterun.h"
#include "cli/click.h"
#include "cli/healthreport.h"
#include "cli/hints.h"
#include "cli/linechoice.h"
#include "cli/monitorrun.h"
#include "cli/output.h"
#include "cli/outputfiles.h"
#include "cli/pollrun.h"
#include "cli/recordsrun.h"
#include "cli/registervalues.h"
#include "cli/scanrun.h"
#include "features/bus/sensorprobe.h"
#include "features/form/calibration.h"
#include "modbus/commevent.h"
#include "modbus/hex.h"
#include "serial/commerror.h"
#include "serial/portdevice.h"
#include "serial/settingsfile.h"
#include "text/fieldnumber.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// The rates of the window's list, the sensor's.
const QList<int> kLineRates{4800, 9600, 14400, 19200};

// Why a path that exists cannot be a serial port: a folder or a plain file (the port's own
// error for those, "input/output error", says nothing of it). None for anything else.
std::optional<QString> notADevice(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return Cli::tr("%1 is a folder, not a serial device; give the device, such as "
                       "/dev/ttyUSB0")
            .arg(path);
    if (info.isFile())
        return Cli::tr("%1 is a plain file, not a serial device; give the device, such as "
                       "/dev/ttyUSB0")
            .arg(path);
    return std::nullopt;
}

} // namespace

Session::Session(Arguments args) : m_args(std::move(args))
{
    m_form.setMessageObserver([this](const Message &m) {
        // The window's own text first, then what a script should change.
        note(m.text);
        writeLine(stderr, QStringLiteral("hint: ") + scriptHint(m_args.command, m));
        if (m_messageExit == ExitCode::Ok)
            m_messageExit = exitCodeForMessage(m);
    });
}

Session::~Session() = default;

int Session::run()
{
    int status = runCommand();
    // The trace is the run's record: one that stopped, or did not close whole, fails the run.
    if (m_trace) {
        if (const int closed = reported(m_trace->close()); status == ExitCode::Ok)
            status = m_traceFailed ? ExitCode::IoFailed : closed;
    }
    // Not into a CSV log or a certificate on standard output; a diagnosis that fired is
    // health's result, printed as such.
    if (status != ExitCode::Unhealthy)
        emitFailure(m_args.json && !stdoutIsStream(m_args), status);
    return status;
}

int Session::runCommand()
{
    // compute-coef is arithmetic on the fields: no port.
    if (m_args.command == Command::ComputeCoef) {
        m_controller =
            std::make_unique<Controller>(m_form, SettingsFile::forApplication(), PortNames());
        return computeCoef();
    }
    // Two outputs in one file would interleave into neither.
    if (const QString error = sharedOutputError(m_args); !error.isEmpty()) {
        note(error);
        return ExitCode::Usage;
    }
    // records reads the store only.
    if (m_args.command == Command::Records)
        return runRecords(m_args);
    // monitor listens on a port of its own and never writes.
    if (m_args.command == Command::Monitor)
        return runMonitor(m_args);
    if (const int status = openPort(); status != ExitCode::Ok)
        return status;
    switch (m_args.command) {
    case Command::Calibrate: {
        CalibrateRun run(m_args, *m_controller, m_deviceLabel);
        return run.run();
    }
    case Command::Measure:
        return measure();
    case Command::Poll:
    case Command::Health:
        return poll();
    case Command::Scan:
        return scan();
    case Command::ReadCoef:
        return readCoef();
    case Command::ReadPoint:
        return readPoint();
    case Command::WriteCoef:
        return writeCoef();
    case Command::ReadAddress:
        return readAddress();
    case Command::ChangeAddress:
        return changeAddress();
    default:
        return ExitCode::Usage;
    }
}

int Session::openPort()
{
    LineChoice line = chooseLine(m_args);
    if (line.refused)
        return ExitCode::Usage;
    const int commNum = line.commNum;
    const int commRate = line.commRate;
    // A rate the line cannot run at (19201) would be set as it is and heard by no sensor.
    if (!m_args.baud && !kLineRates.contains(commRate)) {
        const QString file = QFileInfo::exists(line.settings.path())
                                 ? line.settings.path()
                                 : line.settings.fallbackReadPath();
        note(Cli::tr("%1 keeps the rate %2, which the port does not run at (4800, 9600, 14400 "
                     "or 19200); mend the file or give --baud")
                 .arg(file)
                 .arg(commRate));
        return ExitCode::Usage;
    }
    m_controller = std::make_unique<Controller>(m_form, std::move(line.settings), line.names);
    m_deviceLabel = line.label();

    Transport &transport = m_controller->transport();
    // The window's own allowance is --timeout: the poll's ticks wait that long beyond their
    // time on the line, as every click does.
    m_controller->cycle().setAllowance(m_args.timeout);
    // And each is written again as --retries says, by its reply: a poll's query too.
    m_controller->cycle().setRetries(m_args.retries);
    transport.setLineTiming(m_args.lineTiming);
    transport.setAdapterEcho(m_args.adapterEcho);
    // A script's requests follow the line's rules: one at a time, stale replies waited out,
    // the adapter's echo learned.
    transport.setDisciplined(true);
    if (!m_args.trace.isEmpty()) {
        m_trace = std::make_unique<TrafficTrace>(transport);
        if (const WriteError e = m_trace->open(m_args.trace); !e.ok()) {
            m_trace.reset();
            note(Cli::tr("--trace: %1").arg(e.describe()));
            return ExitCode::IoFailed;
        }
        QObject::connect(m_trace.get(), &TrafficTrace::failed, m_trace.get(),
                         [this](const WriteError &e) {
                             m_traceFailed = true;
                             note(Cli::tr("the trace stopped: %1").arg(e.describe()));
                         });
    }
    if (m_args.verbose)
        QObject::connect(&transport, &Transport::requestWritten, &transport,
                         [](const SendBuf &frame) {
                             writeLine(stderr, QStringLiteral("TX: ") + echoText(frame));
                         });
    QObject::connect(&transport, &Transport::exchanged, &transport, [this](const Exchange &e) {
        if (!e.verdict || e.verdict->kind != VerdictKind::Late)
            return;
        ++m_lateReplies;
        if (m_args.verbose)
            note(unsoundText(e));
    });
    if (m_args.verbose) {
        // Every frame that came, whatever it is (the adapter's echo and noise included).
        QObject::connect(&transport, &Transport::exchanged, &transport, [](const Exchange &e) {
            if (!e.isTx() && !e.bytes.isEmpty())
                writeLine(stderr, QStringLiteral("RX:") + dumpText(e.bytes));
        });
        QObject::connect(&m_controller->cycle(), &RequestCycle::eventHandled, &transport,
                         [](int event) {
                             if (event != CommEvent::kReceive)
                                 note(Cli::tr("port event %1").arg(event));
                         });
    }

    // Direction control goes on the device as it opens.
    m_controller->MSComm1().setRs485(m_args.rs485);
    // Open it as the window's port action does: choose the entry in the port list.
    m_controller->startup().CommRate = qint16(commRate);
    for (int i = 0; i < m_form.listCount(Controls::Combo2); ++i)
        if (m_form.listEntry(Controls::Combo2, i) == QString::number(commRate))
            m_form.selectEntry(Controls::Combo2, i);
    m_form.selectEntry(Controls::Combo1, commNum - 1);
    m_controller->listSelected(Controls::Combo1);

    CommPort &port = m_controller->MSComm1();
    if (!port.portOpen()) {
        note(Cli::tr("cannot open %1: %2")
                 .arg(m_deviceLabel,
                      notADevice(port.deviceName())
                          .value_or(commErrorText(port.lastOpenError(), port.deviceName()))));
        return ExitCode::IoFailed;
    }
    if (const Rs485Refusal refusal = port.rs485Refusal(); refusal.refused())
        note(refusal.describe(m_deviceLabel));
    // The window's line is 8N1; another framing is set on the open port.
    if (m_args.parity != QLatin1Char('N') || m_args.stopBits != 1)
        if (const CommError e = port.setSettings(
                QStringLiteral("%1,%2,8,%3").arg(commRate).arg(m_args.parity).arg(m_args.stopBits));
            e != CommError::None) {
            note(Cli::tr("cannot open %1: %2").arg(m_deviceLabel, commErrorText(e)));
            return ExitCode::IoFailed;
        }
    if (m_args.verbose)
        note(Cli::tr("%1 open at %2 baud").arg(m_deviceLabel).arg(commRate));
    return ExitCode::Ok;
}

Session::Wait Session::waitForReply(Reply &reply)
{
    // The reply ends by itself: a sound reply, an exception, its deadline after its last try,
    // or the port refusing or going away.
    QEventLoop loop;
    TransactionResult r = reply.result();
    m_lastRequest = reply.request();
    QObject::connect(&reply, &Reply::finished, &loop, [&] {
        r = reply.result();
        loop.quit();
    });
    QObject::connect(&reply, &Reply::framed, &loop, [this](const Exchange &e) {
        m_unsound = e;
        if (m_args.verbose)
            note(Cli::tr("%1; still waiting").arg(unsoundText(e)));
    });
    // What the network did meanwhile: replies it refused, and a close by the peer.
    m_closedBy.clear();
    bool heard = false;
    QObject::connect(&transport(), &Transport::exchanged, &loop, [&](const Exchange &e) {
        if (e.request != reply.request() || !e.verdict)
            return;
        if (!e.isTx() && !e.bytes.isEmpty())
            heard = true;
        if (isRefusal(e.verdict->kind))
            m_refused = e;
        if (!e.isLink() || e.verdict->kind != VerdictKind::LinkDown)
            return;
        m_closedBy = e.note;
        // Closed before anything of the reply came: none is coming, and another try would
        // only reach the same refusal. Given up once the port has said what came, before the
        // next try goes.
        QTimer::singleShot(0, &reply, [&] {
            if (!heard && !reply.isFinished())
                reply.abort();
        });
    });
    if (m_args.verbose)
        QObject::connect(&transport(), &Transport::requestWritten, &loop, [this, &reply] {
            if (const int tries = reply.result().tries; tries > 1)
                note(Cli::tr("no sound reply within %1; sending again (retry %2 of %3)")
                         .arg(wholeWait())
                         .arg(tries - 1)
                         .arg(m_args.retries));
        });
    if (!reply.isFinished())
        loop.exec();
    if (!m_closedBy.isEmpty() && !heard && !r.answered())
        return Wait::ClosedByPeer;
    if (r.answered())
        m_reply = r.reply;
    else if (r.reply.verdict)
        m_unsound = r.reply; // unsound, or a gateway's word that the sensor gave nothing
    switch (r.outcome) {
    case TransactionResult::Outcome::Sound:
        return Wait::Reply;
    case TransactionResult::Outcome::Exception:
        return Wait::Exception;
    case TransactionResult::Outcome::NotWritten:
        m_refusal = r.reason;
        return r.echoUnknown ? Wait::EchoUnknown : Wait::NotWritten;
    case TransactionResult::Outcome::NoReply:
    case TransactionResult::Outcome::Unsound:
    case TransactionResult::Outcome::Aborted:
        break;
    }
    return r.lost ? Wait::DeviceLost : Wait::Timeout;
}

int Session::request(const Control &button, std::optional<int> retries)
{
    m_unsound.reset();
    m_refused.reset();
    m_messageExit = ExitCode::Ok;
    QPointer<Reply> reply;
    const auto taken = QObject::connect(&m_controller->cycle(), &RequestCycle::sent, &transport(),
                                        [&reply](Reply *sent) { reply = sent; });
    // Every request waits as long as --timeout allows beyond its time on the line, and is
    // written again as --retries says.
    const int clicked = clickButton(*m_controller, button,
                                    Allowance{m_args.timeout, retries.value_or(m_args.retries)});
    QObject::disconnect(taken);
    if (clicked != ExitCode::Ok)
        return clicked;
    if (m_messageExit != ExitCode::Ok)
        return m_messageExit;
    if (!reply) {
        note(Cli::tr("could not write the request to %1").arg(m_deviceLabel));
        return ExitCode::IoFailed;
    }
    switch (waitForReply(*reply)) {
    case Wait::Reply:
        return ExitCode::Ok;
    case Wait::Exception:
        return ExitCode::Exception; // the sensor's answer: asking again changes nothing
    case Wait::DeviceLost:
        reportDeviceLost(m_deviceLabel);
        return ExitCode::IoFailed;
    case Wait::NotWritten:
        note(Cli::tr("the request did not go out on %1: %2").arg(m_deviceLabel, m_refusal));
        return ExitCode::IoFailed;
    case Wait::EchoUnknown:
        note(Cli::tr("the write was not sent on %1: %2").arg(m_deviceLabel, m_refusal));
        hint(Cli::tr("check --address and the line, or give --adapter-echo on or off"));
        return ExitCode::NoReply;
    case Wait::ClosedByPeer:
        note(m_closedBy);
        return ExitCode::IoFailed;
    case Wait::Timeout:
        break;
    }
    return ExitCode::NoReply;
}

int Session::requestReported(const Control &button)
{
    const int status = request(button);
    if (status == ExitCode::NoReply)
        reportNoReply();
    else if (status == ExitCode::Exception)
        reportException(m_reply);
    return status;
}

int Session::emitExchange(const QString &key, Reading::Quantity quantity) const
{
    // The reading the reply gave, as the number it is; a sound reply always holds it.
    const std::optional<Reading> reading = m_reply.reading(quantity);
    if (!reading) {
        note(Cli::tr("the reply to the request holds no %1").arg(key));
        return ExitCode::NoReply;
    }
    QJsonObject json = exchangeObject(m_form, m_reply);
    json.insert(key, reading->value());
    return reported(emitResult(m_args.json, json, reading->text()));
}

QString Session::wholeWait() const
{
    const CommPort &port = m_controller->MSComm1();
    return waitText(m_args.timeout,
                    std::chrono::duration_cast<std::chrono::milliseconds>(port.addedLatency()),
                    !port.lineRate());
}

void Session::reportNoReply(bool withHint) const
{
    const CommPort &port = m_controller->MSComm1();
    const bool network = !port.lineRate();
    const QString role = networkRole(port.deviceName());
    if (m_unsound && m_unsound->verdict && m_unsound->verdict->kind == VerdictKind::Exception) {
        note(Cli::tr("no reply from the sensor on %1: %2")
                 .arg(m_deviceLabel, unsoundText(*m_unsound)));
        if (withHint)
            hint(Cli::tr("check --address (the unit id the gateway passes on) and the sensor's "
                         "line behind the gateway"));
        return;
    }
    // Say what came instead, when something did: a corrupt or foreign reply is no reading,
    // and a reply the network refused is named by why.
    const std::optional<Exchange> &instead = m_unsound ? m_unsound : m_refused;
    const QString retries =
        m_args.retries > 0 ? Cli::tr(" after %1 retries").arg(m_args.retries) : QString();
    const QString only = instead ? Cli::tr(", only %1").arg(unsoundText(*instead)) : QString();
    if (network)
        note((instead ? Cli::tr("no sound reply within %1 from address %2 behind the %3 at %4%5%6")
                      : Cli::tr("no reply within %1 from address %2 behind the %3 at %4%5%6"))
                 .arg(wholeWait())
                 .arg(m_lastRequest[0])
                 .arg(role, parsePortDevice(port.deviceName()).device.endpoint(), retries, only));
    else
        note((instead ? Cli::tr("no sound reply within %1 on %2%3%4")
                      : Cli::tr("no reply within %1 on %2%3%4"))
                 .arg(wholeWait(), m_deviceLabel, retries, only));
    if (m_lateReplies > 0)
        note(lateRepliesHint(m_lateReplies, m_args.timeout));
    if (!withHint)
        return;
    if (network)
        hint(Cli::tr("check the %1's serial settings (rate, parity) and the sensor's address "
                     "(--address), or give a longer --timeout or some --retries")
                 .arg(role));
    else
        hint(Cli::tr("check the wiring, --address and --baud, or give a longer --timeout or "
                     "some --retries"));
}

void Session::setMeasurementFields()
{
    m_form.setText(Controls::txtStationID, m_args.address);
    m_form.setText(Controls::txtFunID, m_args.function);
    m_form.setText(Controls::txtStartID, m_args.start);
    m_form.setText(Controls::txtDataLength, m_args.registers);
}

int Session::measure()
{
    setMeasurementFields();
    if (const int status = requestReported(Controls::comDoOnce); status != ExitCode::Ok)
        return status;
    QJsonObject json = exchangeObject(m_form, m_reply);
    const QList<RegisterValue> values = registerValues(m_reply);
    json.insert(QStringLiteral("values"), valuesObject(values));
    return reported(emitResult(m_args.json, json, valuesLine(values)));
}

int Session::scan()
{
    ScanRun run(m_args, *m_controller, m_deviceLabel);
    return run.run();
}

int Session::poll()
{
    setMeasurementFields();
    m_form.setText(Controls::txtTimerSet, m_args.period);
    const bool health = m_args.health || m_args.command == Command::Health;
    std::optional<HealthReport> report;
    if (health)
        report.emplace(m_controller->transport(), m_controller->MSComm1(), m_args.healthWindow);
    if (m_args.addressReads) {
        // Every sensor on the line answers the address read: two make one corrupt reply.
        constexpr int kAddressReads = 5;
        for (int i = 0; i < kAddressReads; ++i)
            request(Controls::cmdReadAdd);
        // A sound one wrote the address it read into the field: the polling asks the given one.
        setMeasurementFields();
    }
    PollRun run(m_args, *m_controller, m_form, m_deviceLabel, m_messageExit);
    const int status = run.run();
    if (!report)
        return status;
    // health prints the report as its result; poll beside its summary, on stderr unless
    // --json asks for objects on stdout.
    bool healthy = true;
    const int printed =
        report->print(m_args.json, m_args.command == Command::Health ? stdout : stderr, healthy);
    if (m_args.command != Command::Health)
        return status != ExitCode::Ok ? status : printed;
    // A sensor that never answered is the diagnosis's to name.
    if (status != ExitCode::Ok && status != ExitCode::NoReply)
        return status;
    if (printed != ExitCode::Ok)
        return printed;
    return healthy ? ExitCode::Ok : ExitCode::Unhealthy;
}

quint16 Session::replyWord() const
{
    return quint16(quint8(m_reply.bytes[3]) << 8 | quint8(m_reply.bytes[4]));
}

void Session::noteShownAs(int row, quint16 word) const
{
    // The window shows words 12 to 15 as the flags 1, 2, 4, 8: its display, not the register.
    const QString shown = Calibration::rowText(row, word);
    if (word >= 12 && word <= 15)
        note(Cli::tr("the window shows %1 for word %2 (its display rule for words 12 to 15); "
                     "the register holds %3")
                 .arg(shown)
                 .arg(word)
                 .arg(row == 0 ? coefficientText(word) : QString::number(word)));
}

QString Session::coefficientText(quint16 word)
{
    return Reading::fixedPoint(qint64(word) * 10, 3);
}

int Session::readCoef()
{
    setMeasurementFields();
    if (const int status = requestReported(Controls::cmdREADS); status != ExitCode::Ok)
        return status;
    const quint16 word = replyWord();
    noteShownAs(0, word);
    QJsonObject json = exchangeObject(m_form, m_reply);
    json.insert(QStringLiteral("word"), word);
    json.insert(QStringLiteral("coefficient"), word / 100.0);
    return reported(emitResult(m_args.json, json, coefficientText(word)));
}

int Session::readPoint()
{
    setMeasurementFields();
    if (const int status = requestReported(Controls::cmdREAD(m_args.point)); status != ExitCode::Ok)
        return status;
    const quint16 word = replyWord();
    noteShownAs(m_args.point, word);
    QJsonObject json = exchangeObject(m_form, m_reply);
    json.insert(QStringLiteral("point"), m_args.point);
    json.insert(QStringLiteral("reading"), word);
    return reported(emitResult(m_args.json, json, QString::number(word)));
}

int Session::writeCoef()
{
    m_form.setText(Controls::txtStationID, m_args.address);
    m_form.setText(Controls::txtsetValue(0), m_args.value);
    if (const int status = requestReported(Controls::cmdSet(0)); status != ExitCode::Ok)
        return status;
    // The register word the sensor confirmed taking: hundredths of the value typed.
    const quint16 word = Calibration::parameterWord(m_args.value).value_or(0);
    const auto coefficient = [](quint16 w) { return QString::number(w / 100.0, 'f', 2); };
    QJsonObject json = exchangeObject(m_form, m_reply);
    json.insert(QStringLiteral("word"), word);
    if (m_args.noVerify) {
        // Not read back: the whole echo of the write is all the sensor said.
        json.insert(QStringLiteral("coefficient"), word / 100.0);
        json.insert(QStringLiteral("verified"), false);
        return reported(emitResult(m_args.json, json, coefficient(word)));
    }
    // The proof: the coefficient read back is the word written. What is printed is what the
    // sensor holds.
    setMeasurementFields();
    if (const int status = requestReported(Controls::cmdREADS); status != ExitCode::Ok)
        return status;
    const quint16 readBack = replyWord();
    json.insert(QStringLiteral("coefficient"), readBack / 100.0);
    json.insert(QStringLiteral("read_back"), readBack);
    json.insert(QStringLiteral("verified"), readBack == word);
    if (const int status = reported(emitResult(m_args.json, json, coefficient(readBack)));
        status != ExitCode::Ok)
        return status;
    if (readBack != word) {
        note(Cli::tr("the sensor holds %1 (word %2), not the %3 (word %4) written")
                 .arg(coefficient(readBack))
                 .arg(readBack)
                 .arg(coefficient(word))
                 .arg(word));
        return ExitCode::NoReply;
    }
    return ExitCode::Ok;
}

QString Session::nonPositiveCause(float coefficient) const
{
    if (coefficient > 0)
        return {};
    const std::optional<double> a = fieldNumber(m_args.a), b = fieldNumber(m_args.b);
    const std::optional<double> vh = fieldNumber(m_args.vh), vl = fieldNumber(m_args.vl);
    if (a && b && *a == *b)
        return Cli::tr("the two raw readings are equal (%1): the probe may not have moved, or "
                       "the same buffer was read twice")
            .arg(m_args.a);
    // The denominator's own rule: floor(VH) * 100 - floor(VL * 100).
    if (vh && vl && std::floor(*vh) * 100 - std::floor(*vl * 100) < 0)
        return Cli::tr("--vh %1 is below --vl %2: the buffers look swapped")
            .arg(m_args.vh, m_args.vl);
    if (b && *b == 32768)
        return Cli::tr("B 32768 is not wrapped (the sensor's rule wraps an acid reading only "
                       "above 32768), so A %1 minus B is negative")
            .arg(m_args.a);
    if (coefficient == 0)
        return Cli::tr("the raw readings %1 and %2 give a difference of 0").arg(m_args.a, m_args.b);
    return Cli::tr("A %1 (alkaline) is below B %2 (acid): the readings look swapped; give "
                   "the alkaline buffer's reading first")
        .arg(m_args.a, m_args.b);
}

int Session::computeCoef()
{
    m_form.setText(Controls::txtsetValue(1), m_args.a);
    m_form.setText(Controls::txtsetValue(2), m_args.b);
    m_form.setText(Controls::txtVH, m_args.vh);
    m_form.setText(Controls::TXTVL, m_args.vl);
    m_messageExit = ExitCode::Ok;
    if (const int clicked = clickButton(*m_controller, Controls::cmdCuaF); clicked != ExitCode::Ok)
        return clicked;
    if (m_messageExit != ExitCode::Ok)
        return m_messageExit;
    const std::optional<float> computed = m_controller->calibration().computed();
    if (!computed) {
        note(Cli::tr("internal error: the window computed no coefficient and said nothing "
                     "(please report this)"));
        return ExitCode::Internal;
    }
    // The number as the window shows it in txtsetValue(0).
    const QString coefficient = Calibration::coefficientText(*computed);
    // No coefficient the sensor could hold: say the likely cause, print nothing to write.
    if (const QString cause = nonPositiveCause(*computed); !cause.isEmpty()) {
        note(Cli::tr("the coefficient is %1, no scaling the sensor can hold: %2")
                 .arg(coefficient, cause));
        return ExitCode::Usage;
    }
    return reported(emitResult(
        // The single-precision number to the digits it holds, as the window shows it.
        m_args.json, QJsonObject{{QStringLiteral("coefficient"), coefficient.toDouble()}},
        coefficient));
}

int Session::readAddress()
{
    if (const int status = requestReported(Controls::cmdReadAdd); status != ExitCode::Ok)
        return status;
    return emitExchange(QStringLiteral("address"), Reading::Quantity::Address);
}

int Session::changeAddress()
{
    m_form.setText(Controls::txtSetID(0), m_args.from);
    m_form.setText(Controls::txtSetID(1), m_args.to);
    // Never sent again: a sensor that took the change and whose confirmation was lost no
    // longer answers at the old address, and another sensor may have taken it meanwhile.
    const int status = request(Controls::cmdChangeID, 0);
    if (status == ExitCode::Ok)
        return emitExchange(QStringLiteral("address"), Reading::Quantity::Address);
    if (status != ExitCode::NoReply) {
        if (status == ExitCode::Exception)
            reportException(m_reply);
        return status;
    }
    return findChangedSensor(m_lastRequest[0], m_lastRequest[5]);
}

int Session::findChangedSensor(quint8 from, quint8 to)
{
    // Where the sensor answers now says what the change did: the new address first.
    reportNoReply(false);
    note(Cli::tr("the address change from %1 to %2 was not confirmed; asking address %2, then %1")
             .arg(from)
             .arg(to));
    if (const auto answer = askAt(to)) {
        note(Cli::tr("the sensor answers at address %1: the change took, its confirmation was "
                     "lost")
                 .arg(to));
        m_reply = *answer;
        QJsonObject json = exchangeObject(m_form, m_reply);
        json.insert(QStringLiteral("address"), to);
        json.insert(QStringLiteral("confirmed"), false);
        return reported(emitResult(m_args.json, json, QString::number(to)));
    }
    if (askAt(from)) {
        note(Cli::tr("the sensor still answers at address %1: the change to %2 did not take")
                 .arg(from)
                 .arg(to));
        hint(Cli::tr("run change-address again, or check that the sensor accepts address "
                     "changes"));
        return ExitCode::NoReply;
    }
    // The address read (FA) every sensor on the line answers would name it, but only where
    // one sensor is known to be there: with two, it names one of them or neither.
    note(Cli::tr("no sensor answers at address %1 or %2 on %3")
             .arg(to)
             .arg(from)
             .arg(m_deviceLabel));
    hint(Cli::tr("with only this sensor on the line, read-address names its address; else scan "
                 "finds it"));
    return ExitCode::NoReply;
}

std::optional<Exchange> Session::askAt(quint8 address)
{
    // A read every sensor answers at its own address; --retries are for these.
    QObject owner;
    Reply *reply = transport().send(
        SensorProbe::measurementRead(address, SensorProbe::kSweepCount, ReplyKind::Probe),
        Allowance{m_args.timeout, m_args.retries}, &owner);
    QEventLoop loop;
    QObject::connect(reply, &Reply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->result().sound())
        return std::nullopt;
    return reply->result().reply;
}
