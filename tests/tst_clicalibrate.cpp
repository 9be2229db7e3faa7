/*
 * Drives the calibration program as a child process against a simulated sensor, with the test
 * playing the operator: it waits for a prompt on stderr, then types the answer. Cli runs one such
 * process and returns its exit status and output as Ran; run() does this for commands that need no
 * typing. A scripted calibration sets the simulator's raw value before the Enter that asks for a
 * point. Each wait moves a mark forward through stderr, so expected texts must be named in the
 * order they appear. options() stays in-process and checks the parser alone.
 */
#include "cli/arguments.h"
#include "features/calibration/calibrationstore.h"
#include "fixtures/locale.h"
#include "fixtures/simprocess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// phcal-cli calibrate and records as whole processes against the simulator, the operator's
// answers typed on standard input after the prompts they answer. The records go to a data
// folder of the test's own (XDG_DATA_HOME). A short stability window and sampling period let
// a point settle in a fraction of a second.

namespace {

// What one process left behind. A normal exit on a POSIX system gives 0 to 255, so the initial -1
// cannot be mistaken for a status the program returned.
struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts from the shell's own environment, so paths the child may need are kept, and then replaces
// what could change its output or where it stores records.
QProcessEnvironment environment(const QString &dataHome)
{
    // Its words in English, whatever the shell's locale.
    QProcessEnvironment env =
        withLocale(QProcessEnvironment::systemEnvironment(), QStringLiteral("en_US.UTF-8"));
    // keys() returns a list of its own, so removing entries from env inside the loop does not
    // disturb the iteration.
    for (const QString &key : env.keys())
        if (key.startsWith(QLatin1String("PHCAL_COM")))
            env.remove(key);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // The tool's notes in English, whatever the locale of the shell that runs the tests.
    env.remove(QStringLiteral("LC_ALL"));
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, so the LANG set below decides the language
    // of messages only once both are gone.
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    return env;
}

// One phcal-cli process, its stderr read as it comes so the test answers each prompt.
class Cli {
public:
    // fileLimit: the largest file it may write, as on a full disk; stdoutFile: its standard
    // output, such as /dev/full, instead of a pipe.
    Cli(const QString &dataHome, const QStringList &args, qint64 fileLimit = -1,
        const QString &stdoutFile = {})
    {
        // Environment, output file and child modifier are read when the process is launched, so
        // they have to be set before start().
        m_p.setProcessEnvironment(environment(dataHome));
        if (!stdoutFile.isEmpty())
            m_p.setStandardOutputFile(stdoutFile);
        // A negative limit means none; 0 would be a real limit that lets no regular file grow.
        if (fileLimit >= 0)
            m_p.setChildProcessModifier([fileLimit] {
                // By default a write past the limit raises SIGXFSZ, which ends the process. With
                // the signal ignored the write fails with EFBIG and the program can report it.
                // This runs in the child before exec; both the ignored signal and the limit
                // survive exec, and the test's own process keeps its limits.
                std::signal(SIGXFSZ, SIG_IGN);
                // Soft and hard limit are the same, so an unprivileged child cannot raise it
                // again. The limit concerns regular files, not pipes: stderr, and stdout when it
                // is a pipe, still reach the test.
                const rlimit small{rlim_t(fileLimit), rlim_t(fileLimit)};
                setrlimit(RLIMIT_FSIZE, &small);
            });
        m_p.start(QStringLiteral(PHCAL_CLI), args);
    }
    ~Cli()
    {
        // A failed QVERIFY returns from the test function at once and can leave the process
        // waiting for input. It is killed and waited for here, so that it does not outlive the
        // test or keep the simulated port open.
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }

    // Waits until stderr has shown text (after what was waited for before).
    bool shows(const QString &text)
    {
        // qWaitFor runs the event loop between attempts, which lets QProcess collect output. The
        // wait also ends when the process has exited, so an early failure does not cost the full
        // 10 seconds.
        const bool seen = QTest::qWaitFor(
            [&] {
                m_err += QString::fromUtf8(m_p.readAllStandardError());
                // The search starts at the mark, not at the beginning: a prompt that was already
                // matched cannot satisfy a later wait for the same words.
                return m_err.indexOf(text, m_seen) >= 0 || m_p.state() == QProcess::NotRunning;
            },
            10000);
        // The wait may have ended through exit or timeout, so the text is looked up again before
        // the mark moves. On a miss the mark stays, and the warning shows the whole stderr so far.
        const qsizetype at = m_err.indexOf(text, m_seen);
        if (at < 0) {
            qWarning().noquote() << "no" << text << "in stderr:" << m_err;
            return false;
        }
        // The mark goes just behind the match. In "raw 2000 ... taken: raw 2000", a wait for "raw
        // 2000" takes the first one and leaves "taken: raw 2000" for the next wait.
        m_seen = at + text.size();
        return seen;
    }
    // The newline is added here, so an empty line is a bare Enter and "y" answers a question.
    void type(const QByteArray &line) { m_p.write(line + '\n'); }
    // What stderr has shown so far.
    const QString &shown() const { return m_err; }
    // Ctrl-C at the terminal.
    bool interrupt() { return ::kill(pid_t(m_p.processId()), SIGINT) == 0; }
    // Closes standard input: a command that reads it gets end of file instead of waiting for an
    // answer nobody types.
    void endInput() { m_p.closeWriteChannel(); }

    // Waits up to 20 seconds for the process to end and collects the result. It does not close
    // standard input, so the caller must have typed what the program still needs, interrupted it,
    // or called endInput().
    Ran finish()
    {
        Ran r;
        // When the wait returns false the untouched Ran goes back, with exit code -1 and no text,
        // and a comparison with an expected status fails.
        if (!m_p.waitForFinished(20000))
            return r;
        // A process ended by a signal has no exit code of its own and is reported as -1. A test
        // that expects a status after Ctrl-C thus also checks that the program handled the signal.
        r.exitCode = m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
        r.out = QString::fromUtf8(m_p.readAllStandardOutput());
        // shows() has already taken part of stderr out of the pipe, so the rest is appended to it.
        // The result is the full text, whatever was waited for before.
        r.err = m_err + QString::fromUtf8(m_p.readAllStandardError());
        return r;
    }

private:
    QProcess m_p;
    QString m_err;
    qsizetype m_seen = 0;
};

// For commands without a dialogue, such as records. Input is closed right after the start, and the
// result is available once the process has ended.
Ran run(const QString &dataHome, const QStringList &args)
{
    Cli cli(dataHome, args);
    cli.endInput();
    return cli.finish();
}

// The options shared by the calibrations here, with the test's own behind them. A repeated option
// counts with its last value: after "--stable-window 0.2", a further "--stable-window 60" makes
// the program ask for 60 seconds. COM4 is a label bound to the simulator's device path, and the
// record keeps both.
QStringList calibrateOn(const SimProcess &sim, const QStringList &more = {})
{
    return QStringList{"calibrate",   "--port",     "COM4=" + sim.devicePath(),
                       "--baud",      "19200",      "--tag",
                       "PH-101",      "--operator", "Li",
                       "--sample-ms", "20",         "--stable-window",
                       "0.2"} +
           more;
}

// A counter of the simulator's stats line ("requests 12 replies 10 ...").
int simCount(SimProcess &sim, const QString &key)
{
    sim.command(QStringLiteral("stats")); // answered with the counters, not "ok"
    const QStringList words = sim.lastAnswer().split(QLatin1Char(' '));
    // The value is the word after its key: in "requests 12 replies 10", key "requests" is word 0
    // and word 1 gives 12. A missing key, or one with nothing behind it, gives -1.
    const qsizetype i = words.indexOf(key);
    return i >= 0 && i + 1 < words.size() ? words[i + 1].toInt() : -1;
}

// Fingerprint of a file's bytes, to show that a run left it unchanged. A file that cannot be
// opened gives an empty array, which differs from the 32 bytes of a SHA-256 digest.
QByteArray digestOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Reads output that holds one JSON object a line. A line that does not parse becomes an empty
// object and still counts in the size, so callers compare fields as well as the number of entries.
QList<QJsonObject> jsonLines(const QString &out)
{
    QList<QJsonObject> objects;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        objects << QJsonDocument::fromJson(line.toUtf8()).object();
    return objects;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table its
// namesake is run with, row by row. The process tests make their own data folder and simulator, so
// no record or sensor setting passes from one to the next.
class TstCliCalibrate : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void calibrate_data();
    void calibrate();
    void declinedQuestionStopsWithoutARecord();
    void oneBufferTwiceWritesNothing();
    void expiredBufferNeedsAReason();
    void interruptStopsWithoutARecord_data();
    void interruptStopsWithoutARecord();
    void lostPortEndsWithItsStatus();
    void earlyTakeNamesTheUnmetCriteria_data();
    void earlyTakeNamesTheUnmetCriteria();
    void noPointFromAStaleReading();
    void unusableStoreGivesTheRecordAsCsv();
    void storeThatCannotTakeTheRecord_data();
    void storeThatCannotTakeTheRecord();
};

void TstCliCalibrate::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error"); // empty: parsed

    // This row gives no --port and still parses without an error; the need for a port is told
    // through needsPort(), which options() checks.
    QTest::newRow("calibrate") << QStringList{"calibrate", "--tag",           "PH-1",
                                              "--pair",    "10.01/4.01",      "--no-wait",
                                              "--yes",     "--stable-window", "2.5"}
                               << QString();
    QTest::newRow("calibrate without a tag")
        << QStringList{"calibrate"}
        << "calibrate needs --tag, the sensor's tag (e.g. --tag PH-101)";
    QTest::newRow("unknown pair") << QStringList{"calibrate", "--tag", "T", "--pair", "9.18/7.00"}
                                  << "--pair \"9.18/7.00\": expected one of 9.18/4.01, "
                                     "10.01/4.01, 9.18/6.86, 6.86/4.01";
    QTest::newRow("records as csv")
        << QStringList{"records", "--tag", "PH-1", "--csv"} << QString();
    QTest::newRow("records as json and csv") << QStringList{"records", "--json", "--csv"}
                                             << "records: --json and --csv exclude each other";
    QTest::newRow("certificate without a file")
        << QStringList{"records", "--certificate", "3"}
        << "records: --certificate ID and --out FILE go together";
    QTest::newRow("certificate of no number")
        << QStringList{"records", "--certificate", "x", "--out", "a.pdf"}
        << "--certificate \"x\": expected a record's "
           "number (see records)";
    QTest::newRow("no-wait for records")
        << QStringList{"records", "--no-wait"} << "--no-wait applies to calibrate only";
}

void TstCliCalibrate::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const ParseResult r = parseArguments(args);
    // Compared whole, so the wording of a refusal is part of what is tested. Rows with an error
    // stop below, before r.arguments is looked into.
    QCOMPARE(r.error, error);
    if (!error.isEmpty())
        return;
    if (r.arguments->command == Command::Calibrate) {
        QCOMPARE(r.arguments->pair, QStringLiteral("10.01/4.01"));
        QVERIFY(r.arguments->noWait && r.arguments->yes);
        // The option is given in seconds and kept in milliseconds: "2.5" becomes 2500.
        QCOMPARE(r.arguments->stableWindow, std::chrono::milliseconds(2500));
        QVERIFY(r.arguments->needsPort());
    } else {
        // The rows without an error are one calibrate and one records command, so this branch may
        // expect that records row's --csv and tag.
        QVERIFY(!r.arguments->needsPort());
        QVERIFY(r.arguments->csv);
        QCOMPARE(r.arguments->tag, QStringLiteral("PH-1"));
    }
}

void TstCliCalibrate::calibrate_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("beforeWrite"); // a simulator command once the points are taken
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("readBack");
    QTest::addColumn<bool>("beforeStable");

    QTest::newRow("verified") << QStringList() << QString() << ExitCode::Ok << 200 << false;
    // The simulator keeps its old word 100 although 200 is written. The mismatch ends the run with
    // NoReply, yet the record is stored, marked as not verified.
    QTest::newRow("coefficient kept by the sensor")
        << QStringList() << "coef-lock on" << ExitCode::NoReply << 100 << false;
    QTest::newRow("points taken at once")
        << QStringList{"--no-wait"} << QString() << ExitCode::Ok << 200 << true;
}

// Takes both points and the check reading, then looks at the same calibration from four sides: the
// dialogue, the line on stdout, the stored record as JSON and CSV, and the text of the PDF
// certificate. One body serves success and failed read-back; the row's exit code decides which is
// expected.
void TstCliCalibrate::calibrate()
{
    QFETCH(QStringList, options);
    QFETCH(QString, beforeWrite);
    QFETCH(int, exitCode);
    QFETCH(int, readBack);
    QFETCH(bool, beforeStable);

    QTemporaryDir data;
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    {
        Cli cli(data.path(), calibrateOn(sim, options));
        QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
        cli.type("");
        QVERIFY(cli.shows("raw 2000"));
        QVERIFY(cli.shows("taken: raw 2000"));
        QVERIFY(cli.shows("put the probe in the 4.01 buffer, then press Enter\n"));
        // The simulator changes before Enter is typed, while the program waits at the prompt, so
        // the second point is not taken from the first buffer's 2000.
        QVERIFY(sim.command("raw 1000"));
        // The coefficient is written soon after the second point is taken. The lock has to be on
        // before that Enter, or the write could get in first.
        if (!beforeWrite.isEmpty())
            QVERIFY(sim.command(beforeWrite));
        cli.type("");
        QVERIFY(cli.shows("taken: raw 1000"));
        // The raw difference divided by 499: (2000 - 1000) / 499 = 2.004008. The sensor holds
        // hundredths, so this becomes word 200.
        QVERIFY(cli.shows("coefficient 2.004008"));
        QVERIFY(cli.shows("check: put the probe in the 6.86 buffer, then press Enter\n"));
        cli.type("");
        const Ran r = cli.finish();
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        // No question was asked: none of these needed one.
        QVERIFY(!r.err.contains(QLatin1String("[y/N]")));
        // Not a terminal: a line a reading, once its raw value and its temperature are in.
        int readings = 0;
        for (const QString &line : r.err.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("raw "))) {
                ++readings;
                QVERIFY2(line.contains(QLatin1String(" degC ")), qPrintable(line));
            }
        // Two points were taken, and each needs at least one reading.
        QVERIFY(readings >= 2);
        QCOMPARE(r.out,
                 QStringLiteral("record 1: PH-101 address 1, 9.18/4.01, raw 2000/1000, coefficient "
                                "2.004008, word 200 read back %1, %2\n")
                     .arg(readBack)
                     .arg(exitCode == ExitCode::Ok ? "verified" : "NOT verified"));
    }

    // A new process reads the store, which shows that the record reached the disk and did not just
    // live in the calibrating process.
    const Ran listed = run(data.path(), {"records", "--json", "--tag", "PH-101"});
    QCOMPARE(listed.exitCode, ExitCode::Ok);
    const QList<QJsonObject> records = jsonLines(listed.out);
    QCOMPARE(records.size(), 1);
    const QJsonObject &r = records.first();
    QCOMPARE(r.value("id").toInt(), 1);
    QCOMPARE(r.value("operator").toString(), QStringLiteral("Li"));
    // The label and what it stood for.
    QCOMPARE(r.value("port").toString(), QStringLiteral("COM4"));
    QCOMPARE(r.value("device").toString(), sim.devicePath());
    QCOMPARE(r.value("alkaline_raw").toInt(), 2000);
    QCOMPARE(r.value("acid_raw").toInt(), 1000);
    QCOMPARE(r.value("coefficient").toDouble(), 2.004008);
    QCOMPARE(r.value("word_written").toInt(), 200);
    QCOMPARE(r.value("word_read_back").toInt(), readBack);
    QCOMPARE(r.value("verified").toBool(), exitCode == ExitCode::Ok);
    // Without waiting for stability a point is still accepted, but the record says so.
    QCOMPARE(r.value("alkaline_before_stable").toBool(), beforeStable);
    QCOMPARE(r.value("alkaline_temperature").toDouble(), 25.0);
    // The buffer's nominal 4.01 stands for 4.006 at the 25.0 degrees recorded with the point; the
    // record holds the value at temperature.
    QCOMPARE(r.value("acid_value_at_temperature").toDouble(), 4.006);
    QVERIFY(run(data.path(), {"records", "--tag", "PH-999"}).out.isEmpty());
    QVERIFY(run(data.path(), {"records", "--address", "2"}).out.isEmpty());
    // Two line ends: the header and the one record.
    QCOMPARE(run(data.path(), {"records", "--address", "1", "--csv"}).out.count('\n'), 2);

    // The certificate holds the tag, both readings and the words, as text a reader finds.
    const QString pdf = data.filePath(QStringLiteral("certificate.pdf"));
    QCOMPARE(run(data.path(), {"records", "--certificate", "1", "--out", pdf}).exitCode,
             ExitCode::Ok);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/deps.sh");
    QProcess text;
    text.start(pdftotext, {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(10000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected :
         {QStringLiteral("PH-101"), QStringLiteral("2000"), QStringLiteral("1000"),
          QStringLiteral("2.004008"), QStringLiteral("200")})
        QVERIFY2(page.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + page));
    // The label in front is Chinese for the word read back. Requiring a line end after the number
    // makes it match whole, so 200 is not found inside 2000, and the row with 100 proves that the
    // page shows the word read, not the word written.
    QVERIFY(page.contains(QRegularExpression(QStringLiteral("读回的字\\s+%1\\n").arg(readBack))));
    // Record 2 does not exist: asking for its certificate is a usage error.
    QCOMPARE(run(data.path(), {"records", "--certificate", "2", "--out", pdf}).exitCode,
             ExitCode::Usage);
}

void TstCliCalibrate::expiredBufferNeedsAReason()
{
    QTemporaryDir data;
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    // One lot long expired and one far from expiry, so the refusal has to name the first and leave
    // out the second.
    const QStringList lots{"--lot", "9.18=B1,2020-01-31", "--lot", "4.01=P7,2099-12-31"};
    {
        // --yes answers questions; it never stands for a reason.
        Cli cli(data.path(), calibrateOn(sim, QStringList{"--no-wait", "--yes"} + lots));
        QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
        cli.type("");
        const Ran r = cli.finish();
        // The run ends at the first Enter, before the second buffer is asked for.
        QVERIFY2(r.exitCode == ExitCode::Usage, qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("9.18 (lot B1, expired 2020-01-31)")) &&
                     r.err.contains(QLatin1String("--expired-reason")),
                 qPrintable(r.err));
        QVERIFY(!r.err.contains(QLatin1String("4.01 (lot")));
        QCOMPARE(run(data.path(), {"records"}).exitCode, ExitCode::NotStored); // no store made
    }
    Cli cli(data.path(), calibrateOn(sim, QStringList{"--no-wait", "--yes", "--expired-reason",
                                                      "fresh bottle on order", "--json"} +
                                              lots));
    QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
    cli.type("");
    QVERIFY(cli.shows("put the probe in the 4.01 buffer, then press Enter\n"));
    QVERIFY(sim.command("raw 1000"));
    cli.type("");
    QVERIFY(cli.shows("check: put the probe in the 6.86 buffer, then press Enter\n"));
    // Sets the pH the sensor shows for the check. At its temperature the 6.86 buffer stands for
    // 6.865, so 6.86 - 6.865 gives the -0.005 expected below, within the limit of 0.05.
    QVERIFY(sim.command("ph 6.86"));
    cli.type("");
    const Ran r = cli.finish();
    QVERIFY2(r.exitCode == ExitCode::Ok, qPrintable(r.err));
    const QJsonObject o = jsonLines(r.out).first();
    QCOMPARE(o.value("expired_reason").toString(), QStringLiteral("fresh bottle on order"));
    QCOMPARE(o.value("alkaline_lot").toString(), QStringLiteral("B1"));
    QCOMPARE(o.value("alkaline_lot_expiry").toString(), QStringLiteral("2020-01-31"));
    QCOMPARE(o.value("acid_lot").toString(), QStringLiteral("P7"));
    QVERIFY(o.value("check_lot").isNull()); // not given: not recorded, not refused
    QCOMPARE(o.value("check_shown_ph").toDouble(), 6.86);
    // The word the sensor held before the calibration: 100, which is coefficient 1.000.
    QCOMPARE(o.value("found_word").toInt(), 100);
    // Found 7.00 in 9.18 and in 4.01 (the simulator's own pH), left 6.86 in 6.865.
    QCOMPARE(o.value("acceptance").toString(), QStringLiteral("adjusted"));
    QVERIFY(r.err.contains(QLatin1String("as left: pH 6.86 in the 6.86 buffer, off by -0.005; "
                                         "adjusted (limit 0.05)")));
}

// The operator accepts the first doubtful step and refuses the second. The refusal must end the
// run with Stopped, leave stdout empty and keep the sensor's coefficient as it was.
void TstCliCalibrate::declinedQuestionStopsWithoutARecord()
{
    QTemporaryDir data;
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    {
        Cli cli(data.path(), calibrateOn(sim));
        QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
        cli.type("");
        QVERIFY(cli.shows("taken: raw 2000"));
        QVERIFY(cli.shows("put the probe in the 4.01 buffer, then press Enter\n"));
        // 2000 - 1990 = 10, below the 100 that two buffers should be apart, so the program asks
        // before it takes the point.
        QVERIFY(sim.command("raw 1990")); // the probe stayed in the first buffer
        cli.type("");
        QVERIFY(cli.shows("only 10 apart (less than 100)"));
        QVERIFY(cli.shows("take it anyway? [y/N] "));
        cli.type("y");
        QVERIFY(cli.shows("taken: raw 1990"));
        // 10 / 499 = 0.02004008, far below the hint.
        QVERIFY(cli.shows("coefficient 0.02004008 (raw 2000 at 9.18, 1990 at 4.01), outside the "
                          "hint 0.2-5.0"));
        QVERIFY(cli.shows("write it anyway? [y/N] "));
        // The question comes before the write, so a no here still leaves the sensor untouched.
        cli.type("n");
        const Ran r = cli.finish();
        QCOMPARE(r.exitCode, ExitCode::Stopped);
        QVERIFY(r.out.isEmpty());
    }
    // Nothing was written to the sensor, nor recorded.
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("phcal/calibration.sqlite"))) ||
            run(data.path(), {"records"}).out.isEmpty());
    // Asks the sensor itself, through a new process on the same port: 1.000 is the value the
    // simulator had at the start.
    Cli coefficient(data.path(),
                    {"read-coef", "--port", "COM4=" + sim.devicePath(), "--baud", "19200"});
    coefficient.endInput();
    QCOMPARE(coefficient.finish().out, QStringLiteral("1.000\n"));
}

void TstCliCalibrate::oneBufferTwiceWritesNothing()
{
    // The probe never left the first buffer: equal readings give coefficient 0, which --yes
    // must not write (it would be word 0, no scaling at all) nor record.
    QTemporaryDir data;
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    {
        Cli cli(data.path(), calibrateOn(sim, {"--no-wait", "--yes"}));
        QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
        cli.type("");
        QVERIFY(cli.shows("put the probe in the 4.01 buffer, then press Enter\n"));
        // No new raw value is set before this Enter, so both points read 2000 and the coefficient
        // is 0 / 499 = 0.
        cli.type("");
        const Ran r = cli.finish();
        // --yes agrees to questions, but a coefficient of 0 is refused outright and not asked
        // about.
        QVERIFY2(r.exitCode == ExitCode::Stopped, qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QLatin1String("the coefficient 0 is no positive scaling the "
                                              "sensor can hold")),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("nothing was written or recorded")));
    }
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("phcal/calibration.sqlite"))) ||
            run(data.path(), {"records"}).out.isEmpty());
    Cli coefficient(data.path(),
                    {"read-coef", "--port", "COM4=" + sim.devicePath(), "--baud", "19200"});
    coefficient.endInput();
    QCOMPARE(coefficient.finish().out, QStringLiteral("1.000\n"));
}

void TstCliCalibrate::interruptStopsWithoutARecord_data()
{
    QTest::addColumn<bool>("writing"); // interrupted during the write, or on the first point
    QTest::addColumn<QString>("said");
    QTest::newRow("while the reading settles")
        << false << "phcal-cli: calibration stopped; nothing was written or recorded\n";
    // The coefficient follows from raw 4000 and 1000: 3000 / 499 = 6.012024. Once the request is
    // out, the program cannot know whether the sensor took it, so the note must differ from the
    // one above.
    QTest::newRow("while the coefficient is written")
        << true
        << "phcal-cli: calibration stopped during the write: the coefficient 6.012024 may have "
           "reached the sensor; read it back with read-coef. Nothing was recorded\n";
}

void TstCliCalibrate::interruptStopsWithoutARecord()
{
    QFETCH(bool, writing);
    QFETCH(QString, said);
    QTemporaryDir data;
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    // Far apart, so the coefficient (6.012) needs a yes before it is written; or a reading
    // that never settles.
    QVERIFY(sim.command(writing ? "raw 4000" : "noise 50"));
    // A 60 second reply timeout is longer than the 20 seconds finish() allows. The pending write
    // can therefore not end by timing out within the test; the interrupt itself has to break it
    // off.
    Cli cli(data.path(), calibrateOn(sim, {"--timeout", "60000"}));
    QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
    cli.type("");
    if (!writing) {
        // With noise 50 the spread stays above what counts as stable, so the interrupt arrives
        // while no point has been taken.
        QVERIFY(cli.shows("moving (spread"));
    } else {
        QVERIFY(cli.shows("taken: raw 4000"));
        QVERIFY(cli.shows("put the probe in the 4.01 buffer, then press Enter\n"));
        QVERIFY(sim.command("raw 1000"));
        cli.type("");
        QVERIFY(cli.shows("write it anyway? [y/N] "));
        // The sensor goes quiet: the write waits for its echo until the interrupt.
        QVERIFY(sim.command("silent on"));
        // Counted after the sensor went quiet and before the yes, as the base for seeing the next
        // request arrive.
        const int before = simCount(sim, QStringLiteral("requests"));
        cli.type("y");
        // A higher count means that a request has reached the simulator. Interrupting before that
        // could hit the program ahead of the write and bring the other note.
        QVERIFY(QTest::qWaitFor([&] { return simCount(sim, QStringLiteral("requests")) > before; },
                                10000));
    }
    QVERIFY(cli.interrupt());
    const Ran r = cli.finish();
    QCOMPARE(r.exitCode, ExitCode::Stopped);
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // The note that ends the run says what the stop left, and only that.
    QVERIFY2(r.err.endsWith(said), qPrintable(r.err));
    // Stopping from inside a write must not also print the note for an ordinary stop.
    QCOMPARE(r.err.count(QLatin1String("calibration stopped")), 1);
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("phcal/calibration.sqlite"))) ||
            run(data.path(), {"records"}).out.isEmpty());
}

void TstCliCalibrate::lostPortEndsWithItsStatus()
{
    // The sensor's line goes away while a point settles: the run ends as poll does, exit 4,
    // not a read that fails every second from then on.
    QTemporaryDir data;
    SimProcess sim;
    // The noise keeps the first point from settling, so the program is still reading when the
    // simulator goes away.
    QVERIFY(sim.start({"--address", "1", "--noise", "50"}));
    Cli cli(data.path(), calibrateOn(sim));
    QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
    cli.type("");
    QVERIFY(cli.shows("moving (spread"));
    sim.stop();
    const Ran r = cli.finish();
    QCOMPARE(r.exitCode, ExitCode::IoFailed);
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    QVERIFY2(r.err.contains(QLatin1String("went away: calibration stopped; nothing was written "
                                          "or recorded")),
             qPrintable(r.err));
    // One failed read may be reported before the loss of the port is noticed; more would mean that
    // the program went on polling.
    QVERIFY2(r.err.count(QLatin1String("read failed")) <= 1, qPrintable(r.err));
}

void TstCliCalibrate::earlyTakeNamesTheUnmetCriteria_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reading"); // the simulator's reading
    QTest::addColumn<QString>("then");    // a simulator command once a reading is in
    QTest::addColumn<QString>("shown");   // the live line shows it before Enter is pressed
    QTest::addColumn<QString>("unmet");   // a pattern of what the question names, whole

    // A number as the question prints it: an optional minus, since a slope can fall, and optional
    // decimals.
    const QString figure = QStringLiteral("-?\\d+(\\.\\d+)?");
    // A steady reading with a 60 second window: nothing but the time is unmet, and the test is
    // over long before that time is up.
    QTest::newRow("not watched long enough")
        << QStringList{"--stable-window", "60"} << "raw 2000" << QString() << "watching (spread 0"
        << "not watched long enough \\(60 s needed, \\d+\\.\\d s so far\\)";
    // Random noise surely has a spread above 3, but its slope may or may not pass 2 a minute, so
    // that part of the pattern is optional.
    QTest::newRow("a noisy reading")
        << QStringList{} << "noise 50" << QString() << "moving (spread"
        << QStringLiteral(
               "(a spread of %1 above the 3 allowed)(; a slope of %1/min above the 2/min "
               "allowed)?")
               .arg(figure);
}

void TstCliCalibrate::earlyTakeNamesTheUnmetCriteria()
{
    // Enter before the point is stable: the question names each criterion the reading does
    // not meet, with its figures, as the window's assistant does; no takes nothing.
    QFETCH(QStringList, options);
    QFETCH(QString, reading);
    QFETCH(QString, then);
    QFETCH(QString, shown);
    QFETCH(QString, unmet);
    QTemporaryDir data;
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command(reading));
    Cli cli(data.path(), calibrateOn(sim, options));
    QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
    cli.type("");
    QVERIFY(cli.shows("raw "));
    if (!then.isEmpty())
        QVERIFY(sim.command(then));
    // Enter is held back until the live line shows the expected state, so that the question has
    // figures to name.
    QVERIFY(cli.shows(shown));
    cli.type("");
    QVERIFY(cli.shows(" take it anyway? [y/N] "));
    cli.type("n");
    // After the no the program keeps watching the same point, so an interrupt is needed to end it.
    QVERIFY(cli.interrupt());
    const Ran r = cli.finish();
    QCOMPARE(r.exitCode, ExitCode::Stopped);
    QVERIFY2(!r.err.contains(QLatin1String("taken: ")), qPrintable(r.err));
    // Captures what stands between the fixed opening and the offer to take the point. The
    // multiline option lets ^ match at any line start, because prompts and readings come before
    // the question.
    const QRegularExpression question(
        QStringLiteral("^the reading is not stable yet: (.*?); take it anyway\\? \\[y/N\\] "),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = question.match(r.err);
    QVERIFY2(m.hasMatch(), qPrintable(r.err));
    // Asked once: the Enter that asked for the point is not the question's answer.
    QCOMPARE(r.err.count(QLatin1String("take it anyway?")), 1);
    // The anchored pattern has to cover the whole capture, so a criterion named without cause
    // fails the test just as a missing one does.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(unmet))
                 .match(m.captured(1))
                 .hasMatch(),
             qPrintable(m.captured(1)));
}

void TstCliCalibrate::noPointFromAStaleReading()
{
    // The reading from before the sensor fell silent stays on show; Enter, with every question
    // answered yes, does not take it. The next sound reading is taken.
    QTemporaryDir data;
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 1500"));
    // The 200 ms timeout brings read failures quickly, and the 60 second window keeps the point
    // from becoming stable by itself. With --yes no question stands in the way, so a refused Enter
    // can be due to the stale reading alone.
    Cli cli(data.path(), calibrateOn(sim, {"--yes", "--timeout", "200", "--stable-window", "60"}));
    QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
    cli.type("");
    QVERIFY(cli.shows("raw 1500"));
    QVERIFY(sim.command("silent on"));
    QVERIFY(cli.shows("read failed: "));
    cli.type("");
    // Two readings later the Enter has long been seen.
    QVERIFY(cli.shows("read failed: "));
    // Two separate waits are needed: the mark moves behind each match, so this one needs a further
    // failure and not the same line again.
    QVERIFY(cli.shows("read failed: "));
    QVERIFY2(!cli.shown().contains(QLatin1String("taken: ")), qPrintable(cli.shown()));
    QVERIFY(sim.command("silent off"));
    // The live line appears again only with a fresh reading, as earlier ones lie behind the mark.
    // The Enter that follows thus meets a sound value.
    QVERIFY(cli.shows("  watching (spread"));
    cli.type("");
    QVERIFY(cli.shows("taken: raw 1500 (before it was stable)"));
    // One point is taken and the program goes on to the next buffer; the interrupt ends it there.
    QVERIFY(cli.interrupt());
    QCOMPARE(cli.finish().exitCode, ExitCode::Stopped);
}

void TstCliCalibrate::unusableStoreGivesTheRecordAsCsv()
{
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("phcal")));
    QFile garbage(data.filePath(QStringLiteral("phcal/calibration.sqlite")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // 8192 bytes of x lack the header an SQLite database starts with, so the file exists and can
    // be read but is no database.
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    Cli cli(data.path(), calibrateOn(sim, {"--no-wait", "--yes"}));
    QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
    cli.type("");
    QVERIFY(cli.shows("put the probe in the 4.01 buffer, then press Enter\n"));
    QVERIFY(sim.command("raw 1000"));
    cli.type("");
    QVERIFY(cli.shows("check: put the probe in the 6.86 buffer, then press Enter\n"));
    cli.type("");
    const Ran r = cli.finish();
    // The calibration itself succeeded. This status tells that the record is not in the store, and
    // stdout carries it instead.
    QCOMPARE(r.exitCode, ExitCode::NotStored);
    QVERIFY(r.err.contains(QLatin1String("damaged or not a database")));
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QLatin1String("id,utc,program_version,port,baud,address,tag,")));
    QVERIFY(lines[1].contains(QLatin1String(",PH-101,Li,9.18/4.01,")));
    QVERIFY(lines[1].contains(QLatin1String(",2.004008,200,200,yes,no,")));
    // The size is asked of the file on disk, since garbage is closed: the program neither
    // truncated nor replaced it with a new database.
    QCOMPARE(garbage.size(), 8192);
    QCOMPARE(run(data.path(), {"records"}).exitCode, ExitCode::NotStored);
}

void TstCliCalibrate::storeThatCannotTakeTheRecord_data()
{
    QTest::addColumn<QString>("store");   // "full": a disk that takes no more; "damaged"
    QTest::addColumn<bool>("json");       // calibrate --json
    QTest::addColumn<bool>("fullStdout"); // standard output refuses every write too
    QTest::addColumn<QString>("said");    // why, on stderr

    const QString full = QStringLiteral("the disk of the records database is full or failed a "
                                        "write; the database is intact");
    const QString damaged = QStringLiteral("damaged or not a database; it was left as it is, "
                                           "restore it from a backup or move it away");
    QTest::newRow("full disk, CSV") << "full" << false << false << full;
    QTest::newRow("full disk, JSON") << "full" << true << false << full;
    QTest::newRow("damaged, JSON") << "damaged" << true << false << damaged;
    // The coefficient is in the sensor: the record must not vanish.
    QTest::newRow("full disk and a full standard output") << "full" << false << true << full;
}

// Calibrates with a store that cannot accept the record, checks that the file is unchanged and
// that the record is offered in full, and for the full disk imports that offer afterwards. The
// damaged store ends the test before the import.
void TstCliCalibrate::storeThatCannotTakeTheRecord()
{
    QFETCH(QString, store);
    QFETCH(bool, json);
    QFETCH(bool, fullStdout);
    QFETCH(QString, said);
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("phcal/calibration.sqlite"));
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("phcal")));
    const bool full = store == QLatin1String("full");
    if (full) {
        // A store with a record of its own; then the disk takes no more of any file.
        CalibrationRecord before;
        before.utcMs = 1798714188043;
        before.tag = QStringLiteral("PH-100");
        before.coefficient = QStringLiteral("1");
        // The store object is a temporary and is gone at the end of this statement, so the file is
        // complete before its digest is taken.
        QVERIFY(CalibrationStore(path).add(before).ok());
    } else {
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
    }
    // Taken after the store is prepared and before the calibration, so a change of even one byte
    // by the run shows up.
    const QByteArray digest = digestOf(path);
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    Ran r;
    {
        // The limit of 1024 bytes applies to this process alone, so the runs of records further
        // down can write again. /dev/full fails writes as a disk without space does, which leaves
        // stderr as the last way out for the record.
        Cli cli(data.path(),
                calibrateOn(sim, QStringList{"--no-wait", "--yes"} +
                                     (json ? QStringList{"--json"} : QStringList{})),
                full ? 1024 : -1, fullStdout ? QStringLiteral("/dev/full") : QString());
        QVERIFY(cli.shows("put the probe in the 9.18 buffer, then press Enter\n"));
        cli.type("");
        QVERIFY(cli.shows("put the probe in the 4.01 buffer, then press Enter\n"));
        QVERIFY(sim.command("raw 1000"));
        cli.type("");
        QVERIFY(cli.shows("check: put the probe in the 6.86 buffer, then press Enter\n"));
        cli.type("");
        r = cli.finish();
    }
    QVERIFY2(r.exitCode == ExitCode::NotStored, qPrintable(r.err));
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // Only real damage gets the advice to restore.
    QCOMPARE(r.err.contains(QLatin1String("restore it from a backup")), !full);
    QCOMPARE(digestOf(path), digest);

    // The record, whole, where it can be taken from: stdout in the form asked for, else stderr.
    QString offered = fullStdout ? r.err.mid(r.err.indexOf(QLatin1String("id,utc,"))) : r.out;
    const QStringList lines = offered.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (json) {
        // The record comes first and an object with the failure second, so a reader of the JSON
        // learns why the exit status is not Ok.
        QCOMPARE(lines.size(), 2);
        const QJsonObject o = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        // The database gives the number, and this record never got in; null marks it as not
        // stored.
        QVERIFY(o.value("id").isNull());
        QCOMPARE(o.value("tag").toString(), QStringLiteral("PH-101"));
        QCOMPARE(o.value("coefficient").toDouble(), 2.004008);
        QCOMPARE(o.value("verified").toBool(), true);
        const QJsonObject failure = QJsonDocument::fromJson(lines[1].toUtf8()).object();
        QCOMPARE(failure.value("exit").toInt(), ExitCode::NotStored);
        QVERIFY2(failure.value("error").toString().contains(said), qPrintable(lines[1]));
    } else {
        // On stderr other notes may follow the record, so more than two lines are accepted.
        QVERIFY(lines.size() >= 2);
        QCOMPARE(lines[0], CalibrationRecordFile::csvHeader());
        QVERIFY2(lines[1].startsWith(QLatin1String(",")), qPrintable(lines[1])); // no id
        QVERIFY(lines[1].contains(QLatin1String(",PH-101,Li,9.18/4.01,")));
        QVERIFY(lines[1].contains(QLatin1String(",2.004008,200,200,yes,no,")));
        // Cut down to header and record, so that notes from stderr do not end up in the file to
        // import. The JSON form keeps both its lines, and the import still takes in one record
        // from them.
        offered = lines[0] + QLatin1Char('\n') + lines[1] + QLatin1Char('\n');
    }
    if (!full)
        return;

    // Once there is room again, the store is as it was, and takes the record in.
    const QString file = data.filePath(QStringLiteral("offered"));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::WriteOnly));
    saved.write(offered.toUtf8());
    saved.close();
    const Ran imported = run(data.path(), {"records", "--import", file});
    QVERIFY2(imported.exitCode == ExitCode::Ok, qPrintable(imported.err));
    // Number 1 belongs to the record for PH-100 stored at the start, so the imported one becomes
    // 2.
    QCOMPARE(imported.out, QStringLiteral("record 2: PH-101 address 1, 9.18/4.01, raw 2000/1000, "
                                          "coefficient 2.004008, word 200 read back 200, "
                                          "verified\n"));
    const QList<QJsonObject> all = jsonLines(run(data.path(), {"records", "--json"}).out);
    QCOMPARE(all.size(), 2);
    // The listing puts record 2 ahead of record 1, so the imported record is at index 0 and the
    // older one at index 1.
    QCOMPARE(all[0].value("tag").toString(), QStringLiteral("PH-101"));
    QCOMPARE(all[0].value("verified").toBool(), true);
    QCOMPARE(all[0].value("alkaline_temperature").toDouble(), 25.0);
    QCOMPARE(all[1].value("tag").toString(), QStringLiteral("PH-100"));
    // Its time is the calibration's, not the import's.
    const QJsonObject first = json ? QJsonDocument::fromJson(lines[0].toUtf8()).object()
                                   : QJsonObject{{"utc", lines[1].section(',', 1, 1)}};
    // Time as offered and time as stored must agree. In the CSV form utc is the second column,
    // field 1 when counted from 0, behind the empty id.
    QCOMPARE(all[0].value("utc").toString(), first.value("utc").toString());
    // And not twice.
    const Ran again = run(data.path(), {"records", "--import", file});
    // A repeated import is no error: the program says which record it already has and ends with
    // Ok, and the count below stays at two.
    QCOMPARE(again.exitCode, ExitCode::Ok);
    QVERIFY2(again.err.contains(QLatin1String("is stored already, as record 2")),
             qPrintable(again.err));
    QCOMPARE(jsonLines(run(data.path(), {"records", "--json"}).out).size(), 2);
}

// Supplies a main() with a QCoreApplication, so the test has an event loop for its processes and
// needs no display.
QTEST_GUILESS_MAIN(TstCliCalibrate)
#include "tst_clicalibrate.moc"
