/*
 * Runs one listening session from the choice of line to the exit status. runMonitor() builds a
 * MonitorRun on the stack, whose run() opens the outputs, starts the bus monitor and waits in an
 * event loop. Frames heard go through take() to standard output, the CSV and the capture. A write
 * error, a lost line, a stop signal, the frame count and the duration meet in finish(), where the
 * first caller sets the status.
 */
#include "cli/monitorrun.h"

#include "cli/linechoice.h"
#include "cli/output.h"
#include "cli/stopsignal.h"
#include "features/bus/busmonitor.h"
#include "features/bus/heardforms.h"
#include "files/linefile.h"
#include "files/pcapfile.h"

#include <QEventLoop>
#include <QTimer>

namespace {

class MonitorRun {
public:
    explicit MonitorRun(const Arguments &args) : m_args(args) {}

    int run()
    {
        const LineChoice line = chooseLine(m_args);
        if (line.refused)
            return ExitCode::Usage;
        // Done before the monitor starts, so a path that cannot be written ends the run without
        // listening.
        if (const int status = openOutputs(); status != ExitCode::Ok)
            return status;
        QObject::connect(&m_monitor, &BusMonitor::heard, &m_loop,
                         [this](const HeardFrame &h) { take(h); });
        // line is captured by reference though it is local to run(): the connection ends with
        // m_loop, which is destroyed before m_monitor.
        QObject::connect(&m_monitor, &BusMonitor::lost, &m_loop, [this, &line](const QString &why) {
            note(Cli::tr("%1 went away: %2").arg(line.label(), why));
            finish(ExitCode::IoFailed);
        });
        QObject::connect(&m_stop, &StopSignal::stopRequested, &m_loop,
                         [this] { finish(ExitCode::Ok); });
        const ListenOpenError e = m_monitor.start(line.device(), line.commRate);
        if (!e.ok()) {
            note(Cli::tr("cannot listen on %1: %2").arg(line.label(), e.describe()));
            return e.modbusTcp ? ExitCode::Usage : ExitCode::IoFailed;
        }
        if (m_args.verbose)
            note(Cli::tr("listening on %1 at %2 baud").arg(line.label()).arg(line.commRate));
        if (m_args.duration)
            QTimer::singleShot(*m_args.duration, &m_loop, [this] { finish(ExitCode::Ok); });
        m_loop.exec();
        m_monitor.stop(); // what it still held is told first
        for (const QString &l : m_monitor.summary().lines())
            writeLine(stderr, QStringLiteral("monitor: ") + l);
        // Both files are closed whatever the status, but a close error replaces only Ok: after a
        // lost line the exit code stays that of the loss.
        int status = m_status;
        if (const WriteError c = m_csv.close(); !c.ok() && status == ExitCode::Ok)
            status = reported(c);
        if (const WriteError c = m_pcap.close(); !c.ok() && status == ExitCode::Ok)
            status = reported(c);
        return status;
    }

private:
    int openOutputs()
    {
        if (!m_args.csvLog.isEmpty()) {
            if (const WriteError e = m_csv.open(m_args.csvLog, HeardForms::csvHeader()); !e.ok()) {
                note(Cli::tr("--csv: %1").arg(e.describe()));
                return ExitCode::IoFailed;
            }
        }
        if (!m_args.pcap.isEmpty()) {
            if (const WriteError e = m_pcap.open(m_args.pcap); !e.ok()) {
                note(Cli::tr("--pcap: %1").arg(e.describe()));
                return ExitCode::IoFailed;
            }
        }
        return ExitCode::Ok;
    }

    void take(const HeardFrame &h)
    {
        // With a count of 3 the third frame is written and ends the run; frames told before the
        // loop has quit stop here.
        if (m_ended || (m_args.frames && m_count >= *m_args.frames))
            return;
        ++m_count;
        // Standard output carries one thing: the capture, the CSV or the lines.
        const bool linesOut =
            m_args.pcap != QLatin1String("-") && m_args.csvLog != QLatin1String("-");
        if (linesOut)
            fail(emitResult(m_args.json, HeardForms::json(h), HeardForms::text(h)));
        if (m_csv.isOpen())
            fail(m_csv.writeLine(HeardForms::csvRow(h)));
        if (m_pcap.isOpen())
            fail(m_pcap.write(h.wallUs, h.frame.bytes));
        if (m_args.frames && m_count >= *m_args.frames)
            finish(ExitCode::Ok);
    }

    // take() goes on to its other outputs after a failed write, so one frame can note several
    // errors; finish() keeps the first status.
    void fail(const WriteError &e)
    {
        if (e.ok())
            return;
        note(e.describe());
        finish(ExitCode::IoFailed);
    }

    void finish(int status)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_status = status;
        // quit() on a loop that is not running does nothing, so it is posted: an end that comes
        // before exec() still takes effect once the loop runs.
        QTimer::singleShot(0, &m_loop, [this] { m_loop.quit(); });
    }

    const Arguments &m_args;
    BusMonitor m_monitor;
    StopSignal m_stop;
    QEventLoop m_loop;
    LineFile m_csv;
    PcapFile m_pcap;
    qint64 m_count = 0;
    bool m_ended = false;
    int m_status = ExitCode::Ok;
};

} // namespace

int runMonitor(const Arguments &args)
{
    MonitorRun run(args);
    return run.run();
}
