#include "cli/session.h"

#include "cli/hints.h"
#include "modbus/hex.h"
#include "serial/settingsfile.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The English names of the display slots' headings, for plain output.
const char *const kSlotNames[] = {"pH", "temperature", "humidity", "pressure"};

void writeLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void note(const QString &line)
{
    writeLine(stderr, QStringLiteral("phcal-cli: ") + line);
}

// Ctrl-C reaches the event loop through a pipe: a signal handler may only write(2).
int g_signalPipe[2] = {-1, -1};

extern "C" void onStopSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

bool installStopSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace

Session::Session(Arguments args) : m_args(std::move(args))
{
    m_form.setMessageObserver([this](const HeadlessForm::Message &m) {
        // The window's own text first, then what a script should change.
        note(m.text);
        writeLine(stderr, QStringLiteral("hint: ") + scriptHint(m_args.command, m.text));
        if (m_messageExit == ExitCode::Ok)
            m_messageExit = exitCodeForMessage(m.text);
    });
}

Session::~Session() = default;

int Session::run()
{
    // compute-coef is arithmetic on the fields: no port.
    if (m_args.command == Command::ComputeCoef) {
        m_controller =
            std::make_unique<Controller>(m_form, SettingsFile::forApplication(), PortNames());
        return computeCoef();
    }
    if (const int status = openPort(); status != ExitCode::Ok)
        return status;
    switch (m_args.command) {
    case Command::Measure:
        return measure();
    case Command::Poll:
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
    // The window's defaults: the port and rate kept in comm.set. Without a readable file,
    // the values of the default file that comes with the program.
    SettingsFile settings = SettingsFile::forApplication();
    const CommSettingsRead saved = settings.read();
    int commNum = 4;
    int commRate = 19200;
    if (saved.ok) {
        if (saved.values.CommNum >= 1 && saved.values.CommNum <= 16)
            commNum = saved.values.CommNum;
        if (saved.values.CommRate == 0)
            commRate = 9600; // as the window's start-up does
        else if (saved.values.CommRate > 0)
            commRate = saved.values.CommRate;
    } else if (m_args.verbose) {
        note(saved.error + QStringLiteral("; using COM4 at 19200 baud"));
    }
    commNum = m_args.port.value_or(commNum);
    commRate = m_args.baud.value_or(commRate);

    PortNames names = PortNames::fromEnvironment();
    for (const QString &mapping : std::as_const(m_args.portMappings))
        names.addMapping(mapping);
    if (!m_args.device.isEmpty())
        names.setDevice(commNum, m_args.device);
    m_controller = std::make_unique<Controller>(m_form, std::move(settings), names);
    m_deviceLabel = QStringLiteral("COM%1 (%2)").arg(commNum).arg(names.device(commNum));

    Transport &transport = m_controller->transport();
    QObject::connect(&transport, &Transport::requestWritten, &transport,
                     [this](const SendBuf &frame) {
                         m_written = true;
                         if (m_args.verbose)
                             writeLine(stderr, QStringLiteral("TX: ") + echoText(frame));
                     });
    if (m_args.verbose)
        QObject::connect(&transport, &Transport::eventHandled, &transport,
                         [](int event, const QByteArray &bytes) {
                             if (event == CommPort::kEvReceive && !bytes.isEmpty())
                                 writeLine(stderr, QStringLiteral("RX:") + dumpText(bytes));
                             else if (event != CommPort::kEvReceive)
                                 note(QStringLiteral("port event %1").arg(event));
                         });

    // Open it as the window's port action does: choose the entry in the port list.
    m_controller->startup().CommRate = qint16(commRate);
    for (int i = 0; i < m_form.listCount("Combo2"); ++i)
        if (m_form.listEntry("Combo2", i) == QString::number(commRate))
            m_form.selectEntry("Combo2", i);
    m_form.selectEntry("Combo1", commNum - 1);
    m_controller->listSelected("Combo1");

    CommPort &port = m_controller->MSComm1();
    if (!port.portOpen()) {
        note(QStringLiteral("cannot open %1: %2")
                 .arg(m_deviceLabel, commErrorText(port.lastOpenError(), port.deviceName())));
        return ExitCode::PortFailed;
    }
    if (m_args.verbose)
        note(QStringLiteral("%1 open at %2 baud").arg(m_deviceLabel).arg(commRate));
    return ExitCode::Ok;
}

Session::Wait Session::waitForReply(const Accept &accept)
{
    QEventLoop loop;
    Wait result = Wait::Timeout;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&m_controller->transport(), &Transport::eventHandled, &loop,
                     [&](int event, const QByteArray &bytes) {
                         if (event == CommPort::kEvDeviceLost) {
                             result = Wait::DeviceLost;
                             loop.quit();
                             return;
                         }
                         if (event != CommPort::kEvReceive || bytes.isEmpty())
                             return;
                         // The decoder has run: keep what this reply wrote into the slots.
                         const auto writes = m_form.slotWrites();
                         m_form.clearSlotWrites();
                         if (accept && !accept(bytes))
                             return;
                         m_values = writes;
                         result = Wait::Reply;
                         loop.quit();
                     });
    timer.start(m_args.timeout);
    loop.exec();
    return result;
}

int Session::request(const Control &button, const Accept &accept)
{
    for (int attempt = 0; attempt <= m_args.retries; ++attempt) {
        m_form.clearSlotWrites();
        m_values.clear();
        m_written = false;
        m_messageExit = ExitCode::Ok;
        m_controller->click(button);
        if (m_messageExit != ExitCode::Ok)
            return m_messageExit;
        if (!m_written) {
            note(QStringLiteral("could not write the request to %1").arg(m_deviceLabel));
            return ExitCode::PortFailed;
        }
        switch (waitForReply(accept)) {
        case Wait::Reply:
            return ExitCode::Ok;
        case Wait::DeviceLost:
            reportDeviceLost();
            return ExitCode::PortFailed;
        case Wait::Timeout:
            if (m_args.verbose && attempt < m_args.retries)
                note(QStringLiteral("no reply within %1 ms; sending again (retry %2 of %3)")
                         .arg(m_args.timeout.count())
                         .arg(attempt + 1)
                         .arg(m_args.retries));
            break;
        }
    }
    return ExitCode::NoReply;
}

int Session::requestReported(const Control &button)
{
    const int status = request(button);
    if (status == ExitCode::NoReply)
        reportNoReply();
    return status;
}

void Session::emitExchange(const QString &key, const QString &value) const
{
    QJsonObject json = exchange();
    json.insert(key, value);
    emitResult(json, value);
}

void Session::reportNoReply() const
{
    note(QStringLiteral("no reply within %1 ms on %2%3")
             .arg(m_args.timeout.count())
             .arg(m_deviceLabel)
             .arg(m_args.retries > 0 ? QStringLiteral(" after %1 retries").arg(m_args.retries)
                                     : QString()));
    writeLine(stderr, QStringLiteral("hint: check the wiring, --address and --baud, or give a "
                                     "longer --timeout or some --retries"));
}

void Session::reportDeviceLost() const
{
    note(QStringLiteral("%1 went away (device unplugged or closed)").arg(m_deviceLabel));
}

void Session::emitResult(const QJsonObject &json, const QString &plain) const
{
    if (m_args.json)
        writeLine(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    else
        writeLine(stdout, plain);
}

QJsonObject Session::exchange() const
{
    return QJsonObject{{QStringLiteral("request"), m_form.text("txtCommand")},
                       {QStringLiteral("reply"), m_form.text("txtState")}};
}

QJsonObject Session::valuesObject() const
{
    QJsonObject values;
    for (const auto &[slot, text] : m_values)
        values.insert(QString::number(slot), text);
    return values;
}

QString Session::valuesLine() const
{
    QStringList parts;
    for (const auto &[slot, text] : m_values) {
        const QString name = slot >= 0 && slot < 4 ? QLatin1String(kSlotNames[slot])
                                                   : QStringLiteral("slot%1").arg(slot);
        parts << name + QLatin1Char('=') + text;
    }
    return parts.isEmpty() ? QStringLiteral("(no display slot written)")
                           : parts.join(QLatin1Char(' '));
}

void Session::setMeasurementFields()
{
    m_form.setText("txtStationID", m_args.address);
    m_form.setText("txtFunID", m_args.function);
    m_form.setText("txtStartID", m_args.start);
    m_form.setText("txtDataLength", m_args.registers);
}

int Session::measure()
{
    setMeasurementFields();
    if (const int status = requestReported("comDoOnce"); status != ExitCode::Ok)
        return status;
    QJsonObject json = exchange();
    json.insert(QStringLiteral("values"), valuesObject());
    emitResult(json, valuesLine());
    return ExitCode::Ok;
}

int Session::scan()
{
    m_form.setText("txtFunID", m_args.function);
    m_form.setText("txtStartID", m_args.start);
    m_form.setText("txtDataLength", m_args.registers);
    QStringList found;
    for (int address = 1; address <= 35; ++address) {
        m_form.setText("txtStationID", QString::number(address));
        // A late reply of the previous address must not be taken for this one's.
        const int status = request("comDoOnce", [address](const QByteArray &RecvBuf) {
            return quint8(RecvBuf[0]) == address;
        });
        if (status == ExitCode::NoReply)
            continue;
        if (status != ExitCode::Ok)
            return status;
        found << QString::number(address);
        QJsonObject json = exchange();
        json.insert(QStringLiteral("address"), address);
        json.insert(QStringLiteral("values"), valuesObject());
        emitResult(json, QStringLiteral("address=%1 %2").arg(address).arg(valuesLine()));
    }
    if (found.isEmpty()) {
        note(QStringLiteral("no sensor answered at addresses 1 to 35 on %1 (timeout %2 ms)")
                 .arg(m_deviceLabel)
                 .arg(m_args.timeout.count()));
        return ExitCode::NoReply;
    }
    if (m_args.verbose)
        note(QStringLiteral("%1 sensor(s) answered: %2").arg(found.size()).arg(found.join(", ")));
    return ExitCode::Ok;
}

int Session::poll()
{
    setMeasurementFields();
    m_form.setText("txtTimerSet", m_args.period);

    QEventLoop loop;
    QTimer replyTimer;
    replyTimer.setSingleShot(true);
    replyTimer.setTimerType(Qt::PreciseTimer);
    qint64 queries = 0;
    qint64 replies = 0;
    qint64 timeouts = 0;
    bool outstanding = false; // the last query awaits its reply
    bool stopping = false;
    int status = ExitCode::Ok;

    const auto finish = [&](int code) {
        if (status == ExitCode::Ok)
            status = code;
        m_controller->click("cmdStopOnce");
        loop.exit();
    };
    // Stops the ticks; the query on its way still gets its chance to be answered.
    const auto stop = [&] {
        if (stopping) {
            finish(ExitCode::Ok);
            return;
        }
        stopping = true;
        m_controller->click("cmdStopOnce");
        if (!outstanding)
            finish(ExitCode::Ok);
    };

    Transport &transport = m_controller->transport();
    QObject::connect(&transport, &Transport::requestWritten, &loop, [&](const SendBuf &) {
        if (outstanding)
            ++timeouts; // the next tick came first
        outstanding = true;
        ++queries;
        replyTimer.start(m_args.timeout);
        if (m_args.polls && queries >= *m_args.polls)
            stop();
    });
    QObject::connect(&replyTimer, &QTimer::timeout, &loop, [&] {
        if (!outstanding)
            return;
        outstanding = false;
        ++timeouts;
        if (m_args.verbose)
            note(QStringLiteral("query %1: no reply within %2 ms")
                     .arg(queries)
                     .arg(m_args.timeout.count()));
        if (stopping)
            finish(ExitCode::Ok);
    });
    QObject::connect(&transport, &Transport::eventHandled, &loop,
                     [&](int event, const QByteArray &bytes) {
                         if (event == CommPort::kEvDeviceLost) {
                             reportDeviceLost();
                             finish(ExitCode::PortFailed);
                             return;
                         }
                         if (event != CommPort::kEvReceive || bytes.isEmpty())
                             return;
                         m_values = m_form.slotWrites();
                         m_form.clearSlotWrites();
                         if (!outstanding)
                             return; // late, or no query asked for it
                         outstanding = false;
                         replyTimer.stop();
                         ++replies;
                         QJsonObject json = exchange();
                         json.insert(QStringLiteral("query"), queries);
                         json.insert(QStringLiteral("values"), valuesObject());
                         emitResult(json, valuesLine());
                         if (stopping)
                             finish(ExitCode::Ok);
                     });

    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (installStopSignals()) {
        stopNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &loop, [&] {
            char drain[16];
            while (::read(g_signalPipe[0], drain, sizeof drain) > 0) {
            }
            stop();
        });
    }

    m_messageExit = ExitCode::Ok;
    m_controller->click("cmdOneM");
    if (m_messageExit != ExitCode::Ok)
        return m_messageExit;
    // From now on a box shown by a tick (a field the query refuses, a port gone) ends the poll.
    m_form.setMessageAnswerer([&](const HeadlessForm::Message &) {
        QTimer::singleShot(0, &loop, [&] { finish(m_messageExit); });
    });
    loop.exec();
    m_form.setMessageAnswerer({});

    writeLine(stderr, QStringLiteral("poll: %1 queries, %2 replies, %3 timeouts")
                          .arg(queries)
                          .arg(replies)
                          .arg(timeouts));
    if (status == ExitCode::Ok && queries > 0 && replies == 0)
        return ExitCode::NoReply;
    return status;
}

int Session::readCoef()
{
    setMeasurementFields();
    if (const int status = requestReported("cmdREADS"); status != ExitCode::Ok)
        return status;
    const QString coefficient = m_form.text(Control("txtsetValue", 0));
    emitExchange(QStringLiteral("coefficient"), coefficient);
    return ExitCode::Ok;
}

int Session::readPoint()
{
    setMeasurementFields();
    if (const int status = requestReported(Control("cmdREAD", m_args.point));
        status != ExitCode::Ok)
        return status;
    const QString reading = m_form.text(Control("txtsetValue", m_args.point));
    QJsonObject json = exchange();
    json.insert(QStringLiteral("point"), m_args.point);
    json.insert(QStringLiteral("reading"), reading);
    emitResult(json, reading);
    return ExitCode::Ok;
}

int Session::writeCoef()
{
    m_form.setText("txtStationID", m_args.address);
    m_form.setText(Control("txtsetValue", 0), m_args.value);
    if (const int status = requestReported(Control("cmdSet", 0)); status != ExitCode::Ok)
        return status;
    const QString written = m_form.text(Control("txtsetValue", 0));
    emitExchange(QStringLiteral("coefficient"), written);
    return ExitCode::Ok;
}

int Session::computeCoef()
{
    m_form.setText(Control("txtsetValue", 1), m_args.a);
    m_form.setText(Control("txtsetValue", 2), m_args.b);
    m_form.setText("txtVH", m_args.vh);
    m_form.setText("TXTVL", m_args.vl);
    m_messageExit = ExitCode::Ok;
    m_controller->click("cmdCuaF");
    if (m_messageExit != ExitCode::Ok)
        return m_messageExit;
    const QString coefficient = m_form.text(Control("txtsetValue", 0));
    emitResult(QJsonObject{{QStringLiteral("coefficient"), coefficient}}, coefficient);
    return ExitCode::Ok;
}

int Session::readAddress()
{
    if (const int status = requestReported("cmdReadAdd"); status != ExitCode::Ok)
        return status;
    const QString address = m_form.text("txtStationID");
    emitExchange(QStringLiteral("address"), address);
    return ExitCode::Ok;
}

int Session::changeAddress()
{
    m_form.setText(Control("txtSetID", 0), m_args.from);
    m_form.setText(Control("txtSetID", 1), m_args.to);
    if (const int status = requestReported("cmdChangeID"); status != ExitCode::Ok)
        return status;
    const QString address = m_form.text("txtStationID");
    emitExchange(QStringLiteral("address"), address);
    return ExitCode::Ok;
}
