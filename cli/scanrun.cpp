/*
 * Runs a bus scan from the command line and reports it. run() hands the options to m_scan and
 * waits in m_loop, while the scan's signals drive the rest: progressed() redraws the status line,
 * found() prints a result, and finished() settles m_status and ends the loop. Results and verbose
 * output clear the status line first, since it is left unfinished on stderr. A stop signal only
 * cancels the scan, so the exit still goes through finished().
 */
#include "cli/scanrun.h"

#include "cli/output.h"
#include "cli/registervalues.h"
#include "features/form/controller.h"
#include "files/exchangecsv.h"
#include "modbus/hex.h"
#include "serial/commerror.h"
#include "serial/portdevice.h"

#include <QJsonObject>

#include <cstdio>
#include <unistd.h>

namespace {

QString rateList(const QList<int> &rates)
{
    QStringList words;
    for (int baud : rates)
        words << QString::number(baud);
    // No rate gives an empty string and one stands alone; three read as 4800, 9600 and 19200.
    if (words.size() < 2)
        return words.join(QString());
    return Cli::tr("%1 and %2")
        .arg(words.mid(0, words.size() - 1).join(QStringLiteral(", ")), words.last());
}

} // namespace

// Keeps references to args and controller, so both must outlive the run. The signals are connected
// here, before run() starts the scan, because it may finish before the loop is entered.
ScanRun::ScanRun(const Arguments &args, Controller &controller, const QString &deviceLabel)
    : m_args(args), m_controller(controller), m_deviceLabel(deviceLabel),
      m_scan(controller.transport(), controller.MSComm1()), m_terminal(::isatty(STDERR_FILENO) == 1)
{
    connect(&m_scan, &BusScan::progressed, this, &ScanRun::progressed);
    connect(&m_scan, &BusScan::sensorFound, this, &ScanRun::found);
    connect(&m_scan, &BusScan::finished, this, &ScanRun::finished);
    connect(&m_stopSignal, &StopSignal::stopRequested, &m_scan, &BusScan::cancel);
    if (m_args.verbose)
        connect(&controller.transport(), &Transport::exchanged, this, [this](const Exchange &e) {
            if (!e.isTx() && e.verdict) {
                clearProgress();
                writeLine(stderr,
                          QStringLiteral("RX:%1 (%2)").arg(dumpText(e.bytes), e.verdict->word()));
            }
        });
}

int ScanRun::run()
{
    ScanOptions options;
    options.rates = m_args.scanRates;
    options.from = m_args.scanFrom;
    options.to = m_args.scanTo;
    options.allowance = m_args.allowance;
    options.retries = m_args.retries;
    options.thorough = m_args.thorough;
    if (!m_scan.start(options)) {
        note(Cli::tr("cannot scan on %1: the port is not open").arg(m_deviceLabel));
        return ExitCode::IoFailed;
    }
    // When finished() has already run, its m_loop.exit() had no loop to end, and entering exec()
    // now would wait for a signal that does not come again.
    if (!m_done)
        m_loop.exec();
    return m_status;
}

bool ScanRun::network() const
{
    return !m_controller.MSComm1().lineRate();
}

void ScanRun::clearProgress()
{
    // The flag is set only by progressed() on a terminal, so a redirected stderr gets no escape
    // codes from here.
    if (!m_progressShown)
        return;
    // Back to the first column, then erase to the end of the line, so that the next output does
    // not land behind the old text.
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_progressShown = false;
}

void ScanRun::progressed(const ScanProgress &p)
{
    if (!m_terminal)
        return;
    const QString where =
        p.address ? Cli::tr("address %1").arg(*p.address) : Cli::tr("address read");
    // On a network port the rate is the device's own, not one the scan tries.
    const QString rate = network() ? m_deviceLabel : Cli::tr("%1 baud").arg(p.baud);
    // The text starts by erasing the one before, so a shorter one leaves no tail behind; 3500 ms
    // left shows as 3.5 s.
    const QString line =
        QStringLiteral("\r\033[K") + Cli::tr("scan: %1, %2, %3 found, %4 s left")
                                         .arg(rate, where)
                                         .arg(p.found)
                                         .arg(double(p.left.count()) / 1000.0, 0, 'f', 1);
    writeText(stderr, line);
    m_progressShown = true;
}

void ScanRun::found(const ScanFind &f)
{
    clearProgress();
    Readings values;
    for (const auto &r : {f.ph, f.temperature})
        if (r)
            values.append(*r);
    // A find is a sound reply: its time and verdict as every reading has them.
    QJsonObject json{{QStringLiteral("address"), f.address},
                     {QStringLiteral("time"), ExchangeCsv::isoTime(f.wallMs, f.utcOffsetS)},
                     {QStringLiteral("verdict"), Verdict{VerdictKind::Sound}.word()},
                     {QStringLiteral("values"), valuesObject(registerValues(values))}};
    // The rate appears in both outputs only on a serial line; reply_ms goes into the JSON alone,
    // and only when the find carries it.
    if (!network())
        json.insert(QStringLiteral("baud"), f.baud);
    if (f.replyMs)
        json.insert(QStringLiteral("reply_ms"), *f.replyMs);
    QString plain = QStringLiteral("address=%1").arg(f.address);
    if (!network())
        plain = QStringLiteral("baud=%1 ").arg(f.baud) + plain;
    if (!values.isEmpty())
        plain += QLatin1Char(' ') + valuesLine(registerValues(values));
    // A result that cannot be written ends the scan. The status is set before cancel(), so
    // finished() finds it and keeps it instead of putting Ok or NoReply there.
    if (const int status = reported(emitResult(m_args.json, json, plain)); status != ExitCode::Ok) {
        m_status = status;
        m_scan.cancel();
    }
}

void ScanRun::finished(BusScan::End end)
{
    clearProgress();
    m_done = true;
    for (const BusScan::OtherAddress &o : m_scan.otherAddresses())
        note(Cli::tr("the probe of address %1 was answered from address %2: a sensor that does "
                     "not answer at the address asked (or a gateway that passes another unit id)")
                 .arg(o.asked)
                 .arg(o.answered));
    // Either count is enough for the note and both are shown, so one unconfirmed sensor without
    // late replies reads as 0 late, 1 sensor heard once and not again.
    if (m_scan.lateReplies() > 0 || m_scan.unconfirmed() > 0) {
        const int late = m_scan.lateReplies();
        const int once = m_scan.unconfirmed();
        const QString lateText = late == 1 ? Cli::tr("1 late") : Cli::tr("%1 late").arg(late);
        const QString onceText = once == 1
                                     ? Cli::tr("1 sensor heard once and not again")
                                     : Cli::tr("%1 sensors heard once and not again").arg(once);
        note(Cli::tr("replies came after their wait (%1, %2); give a longer --allowance (now %3 "
                     "ms)")
                 .arg(lateText, onceText)
                 .arg(m_args.allowance.count()));
    }
    const bool any = !m_scan.found().isEmpty();
    // A cancelled scan is judged like a complete one: a single find gives Ok, none gives NoReply.
    switch (end) {
    case BusScan::End::Done:
    case BusScan::End::Cancelled:
        // A find that could not be written has set the status already.
        if (m_status == ExitCode::Ok)
            m_status = any ? ExitCode::Ok : ExitCode::NoReply;
        // With nothing found, just one explanation is given: the gateway's exception to every
        // address comes first, then the network wording, then the serial one with its rates.
        if (const auto code = m_scan.gatewayRefusedAll(); !any && code)
            note(Cli::tr("the %1 at %2 answered every address from %3 to %4 with its exception "
                         "%5 (%6): it is there, but no sensor answered it; check its serial "
                         "settings (rate, parity) and the line behind it")
                     .arg(networkRole(m_controller.MSComm1().deviceName()),
                          parsePortDevice(m_controller.MSComm1().deviceName()).device.endpoint())
                     .arg(m_args.scanFrom)
                     .arg(m_args.scanTo)
                     .arg(FormatHex(*code), exceptionName(*code)));
        else if (!any && network())
            note(Cli::tr("no sensor answered at addresses %1 to %2 on %3%4")
                     .arg(m_args.scanFrom)
                     .arg(m_args.scanTo)
                     .arg(m_deviceLabel)
                     .arg(end == BusScan::End::Cancelled ? Cli::tr(" (scan stopped)") : QString()));
        else if (!any)
            note(Cli::tr("no sensor answered at %1 baud, addresses %2 to %3, on %4%5")
                     .arg(rateList(m_args.scanRates))
                     .arg(m_args.scanFrom)
                     .arg(m_args.scanTo)
                     .arg(m_deviceLabel)
                     .arg(end == BusScan::End::Cancelled ? Cli::tr(" (scan stopped)") : QString()));
        break;
    case BusScan::End::PortClosed:
        reportDeviceLost(m_deviceLabel);
        // Replaces the status even when sensors were found, as a refused rate does below: a scan
        // the port cut short counts as failed.
        m_status = ExitCode::IoFailed;
        break;
    case BusScan::End::RateRefused:
        note(Cli::tr("%1 does not take one of the rates %2")
                 .arg(m_deviceLabel, rateList(m_args.scanRates)));
        m_status = ExitCode::IoFailed;
        break;
    }
    m_loop.exit();
}
