// What phcal-cli writes, as a script or an audit relies on it: every write checked (a full
// standard output, a full disk), every line-oriented output a line at a time, logs kept across
// re-runs, and one file never given to two outputs. Whole processes against the simulator.
#include "features/calibration/calibrationstore.h"
#include "fixtures/cliprocess.h"
#include "fixtures/samplerecord.h"
#include "fixtures/simprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Has to match the tool's header to the letter: logsAcrossRuns writes it into files of its own,
// and the tool refuses a log whose first line differs.
const QString kLogHeader = QStringLiteral(
    "time,address,function,ph,temperature,humidity,pressure,verdict,reply,port,baud");
const QString kTraceHeader = QStringLiteral("time,direction,latency_ms,bytes,verdict");

// A file that cannot be opened reads like an empty one. logsAcrossRuns uses this: a log that was
// never made equals an empty `before`. Where the difference matters, ask QFile::exists.
QString contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Replaces what the file held. The destructor flushes and closes it, so a process started
// afterwards sees all the bytes. A failed check leaves this helper, not the test that called it.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The system's own words for an error differ between platforms, so expected messages are built
// from them instead of being typed out.
QString strerrorOf(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// A record in the store of dataHome, so that records has something to print.
void storeARecord(const QString &dataHome, const QString &tag = QStringLiteral("PH-101"))
{
    // The place where the tool looks for its records when XDG_DATA_HOME is dataHome, so a run with
    // the same CliOptions::dataHome finds this as record 1. The store is closed on return, before
    // the tool opens it.
    CalibrationStore store(dataHome + QStringLiteral("/phcal/calibration.sqlite"));
    QVERIFY(store.add(sampleRecord(tag)).ok());
}

// Every line of stderr is the tool's own: a note, a hint or a summary; no library's warning.
void onlyOwnLines(const QString &err)
{
    // A warning printed by Qt or another library lacks these beginnings and fails the test. Empty
    // lines are passed over.
    for (const QString &line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QLatin1String("phcal-cli: ")) ||
                     line.startsWith(QLatin1String("hint: ")) ||
                     line.startsWith(QLatin1String("poll: ")),
                 qPrintable(line));
}

// The arguments of a row as run: %sim the simulator's line (started here), %dir the run's folder.
bool fillIn(QStringList &args, const QString &dir, SimProcess &sim)
{
    // A row without %sim runs without a simulator. Otherwise the placeholder goes and the device
    // options are added at the end: measure --json %sim becomes measure --json --device PATH
    // --baud 19200. sim belongs to the caller and must live until the run is over.
    if (args.contains(QLatin1String("%sim"))) {
        if (!sim.start({"--address", "1", "--noise", "0"}))
            return false;
        args.removeAll(QStringLiteral("%sim"));
        args << "--device" << sim.devicePath() << "--baud"
             << "19200";
    }
    // Replaced inside longer arguments as well, so %dir/trace.csv becomes a full path.
    for (QString &a : args)
        a.replace(QLatin1String("%dir"), dir);
    return true;
}

// The lines of a text, each ended; fails when the last one is cut short.
QStringList wholeLines(const QString &text)
{
    // "a\nb\n" splits into a, b and an empty string, which is taken off; "a\nb" leaves b in the
    // last place and fails. An empty text gives no lines and no failure, so callers that need
    // output must check for it.
    QStringList lines = text.split(QLatin1Char('\n'));
    // QCOMPARE returns without a value, which a function returning a list cannot do; the lambda
    // takes that return.
    [&] { QCOMPARE(lines.takeLast(), QString()); }();
    return lines;
}

} // namespace

// The _data slots describe runs with placeholders, since the temporary folder and the simulator's
// device exist only once a row runs. Each test fills them in, runs the tool as a process of its
// own, and judges its exit code, its two streams and the files it leaves.
class TstCliOutputs : public QObject {
    Q_OBJECT
private slots:
    void fullOutputs_data();
    void fullOutputs();
    void linesAsTheyCome_data();
    void linesAsTheyCome();
    void logsAcrossRuns_data();
    void logsAcrossRuns();
    void recordTexts_data();
    void recordTexts();
    void summaries_data();
    void summaries();
    void jsonShape_data();
    void jsonShape();
    void modesUnderUmask000_data();
    void modesUnderUmask000();
};

void TstCliOutputs::fullOutputs_data()
{
    // %dir: the run's own folder; %sim: the simulator's line.
    QTest::addColumn<QStringList>("args");
    // In bytes; a write beyond it fails with EFBIG, whereas /dev/full answers with ENOSPC. The two
    // kinds of rows therefore expect different messages.
    QTest::addColumn<qint64>("fileLimit"); // -1: no full disk
    QTest::addColumn<bool>("fullStdout");  // standard output is /dev/full
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on stderr
    QTest::addColumn<QString>("file"); // under %dir: what must be left of it
    QTest::addColumn<QString>("kept"); // "lines": only whole lines, "none": no file at all

    const QString noSpace = QStringLiteral("cannot write standard output: ") + strerrorOf(ENOSPC);
    const QString tooLarge = strerrorOf(EFBIG);
    // For rows that differ only in their arguments: no file limit, exit code 4, the ENOSPC
    // message, and no file to look at afterwards.
    const auto full = [&](const char *name, const QStringList &args) {
        QTest::newRow(name) << args << qint64(-1) << true << 4 << noSpace << QString() << QString();
    };
    full("measure, standard output full", {"measure", "%sim"});
    full("measure --json, standard output full", {"measure", "--json", "%sim"});
    full("poll, standard output full", {"poll", "--count", "3", "--period", "50", "%sim"});
    full("poll --csv -, standard output full",
         {"poll", "--count", "3", "--period", "50", "--csv", "-", "%sim"});
    // The records rows need no simulator; the record that fullOutputs stores first gives them
    // something to print.
    full("records, standard output full", {"records"});
    full("records --json, standard output full", {"records", "--json"});
    full("records --csv, standard output full", {"records", "--csv"});
    full("--help, standard output full", {"--help"});

    // The header and its line end take 40 of the 100 bytes, so the header fits and the rows soon
    // do not. The file must then end at a line end, not wherever the limit fell.
    QTest::newRow("trace on a full disk")
        << QStringList{"measure", "--trace", "%dir/trace.csv", "%sim"} << qint64(100) << false << 4
        << "the trace stopped: cannot write %dir/trace.csv: " + tooLarge << "trace.csv"
        << "lines";
    // /dev/full is no file in the run's folder, so `file` and `kept` stay empty and only the
    // message and the exit code are checked.
    QTest::newRow("certificate to a full device")
        << QStringList{"records", "--certificate", "1", "--out", "/dev/full"} << qint64(-1) << false
        << 4 << "cannot write /dev/full: " + strerrorOf(ENOSPC) << QString() << QString();
    QTest::newRow("certificate to a missing folder, json")
        << QStringList{"records", "--json", "--certificate", "1", "--out", "%dir/no/c.pdf"}
        << qint64(-1) << false << 4 << "cannot write %dir/no/c.pdf"
        << "no/c.pdf"
        << "none";
}

void TstCliOutputs::fullOutputs()
{
    QFETCH(QStringList, args);
    QFETCH(qint64, fileLimit);
    QFETCH(bool, fullStdout);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, file);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    // Stored for every row, needed or not; it is record 1, the one the certificate rows ask for.
    storeARecord(dir.path());
    SimProcess sim;
    QVERIFY(fillIn(args, dir.path(), sim));
    CliOptions options;
    options.dataHome = dir.path();
    options.fileLimit = fileLimit;
    // /dev/full takes an open like any file and fails each write, so the error shows only if the
    // tool checks its writes.
    if (fullStdout)
        options.stdoutFile = QStringLiteral("/dev/full");
    const CliRun r = runCli(args, options);
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    // The rows were built before this folder existed, so %dir in the expected message is replaced
    // here too.
    QVERIFY2(r.err.contains(QString(said).replace(QLatin1String("%dir"), dir.path())),
             qPrintable(r.err));
    onlyOwnLines(r.err);
    // The failure in JSON names what failed too.
    if (args.contains(QLatin1String("--json")) && !fullStdout) {
        // With standard output on /dev/full there would be no JSON to read, so those rows are left
        // out.
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QCOMPARE(o.value("exit").toInt(), exitCode);
        QVERIFY2(o.value("error").toString().contains(dir.path()), qPrintable(r.out));
    }
    const QString path = dir.filePath(file);
    // The store lies in the phcal folder, not directly in this one, so the list of files here must
    // come out empty.
    if (kept == QLatin1String("none")) {
        QVERIFY2(!QFile::exists(path), qPrintable(path));
        // Nor a temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    } else if (kept == QLatin1String("lines")) {
        // The limit may cost the trace its later rows, but what is left starts with the header and
        // ends with a line end.
        const QStringList lines = wholeLines(contents(path));
        QCOMPARE(lines.value(0), kTraceHeader);
    }
}

void TstCliOutputs::linesAsTheyCome_data()
{
    QTest::addColumn<QStringList>("args");
    // A beginning is enough: a header for the log, since it comes before any row, and the opening
    // characters of a result otherwise.
    QTest::addColumn<QString>("first"); // how the first line begins
    QTest::newRow("poll --csv -") << QStringList{"--csv", "-"} << kLogHeader;
    QTest::newRow("poll") << QStringList{} << "pH=";
    QTest::newRow("poll --json") << QStringList{"--json"} << "{";
}

void TstCliOutputs::linesAsTheyCome()
{
    // A reader of a pipe gets each line once it is written, not a buffer's worth at a time:
    // what has come is whole lines, far fewer bytes than a buffer, while the poll goes on.
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QProcess p;
    p.setProcessEnvironment(cliEnvironment({}));
    p.start(QStringLiteral(PHCAL_CLI),
            QStringList{"poll", "--device", sim.devicePath(), "--baud", "19200", "--period", "50"} +
                args);
    QByteArray got;
    // The condition runs again and again; each pass appends what has come since the last one, so
    // got holds the whole output so far.
    QTRY_VERIFY_WITH_TIMEOUT((got += p.readAllStandardOutput()).count('\n') >= 3, 20000);
    // No --count is given, so the poll is still going. This rules out that the lines came when
    // buffers were flushed at exit.
    QCOMPARE(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished();
    // Output held back until a buffer of 4096 bytes was full would arrive as at least that much
    // and usually end in the middle of a line. Nothing is read into got after the kill, so a line
    // cut by it does not matter here.
    QVERIFY2(got.endsWith('\n') && got.size() < 4096, got.constData());
    QVERIFY2(got.startsWith(first.toUtf8()), got.constData());
}

void TstCliOutputs::logsAcrossRuns_data()
{
    // Each run polls three times; before the first, the file holds `before` (empty: none).
    QTest::addColumn<QStringList>("args"); // %dir: the run's folder
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");   // on stderr
    QTest::addColumn<QString>("header"); // of the file after the runs; empty: left as it was
    QTest::addColumn<int>("rows");       // the file's rows after the runs

    const QStringList log{"--csv", "%dir/log.csv"};
    // A whole row of eleven fields, as an earlier run would have left it.
    const QByteArray row = "2026-12-31T10:04:05.134+01:00,1,3,7.00,,,,ok,01 03 04 02 BC 05 14 "
                           "39 30,COM4,19200\n";
    // Two runs of three polls give six rows under a single header.
    QTest::newRow("a re-run appends to its log")
        << log << QByteArray() << 2 << 0 << QString() << kLogHeader << 6;
    // The whole row stays, the one without a line end is removed, and three new rows follow: 1 + 3
    // = 4.
    QTest::newRow("a row cut short by a crash goes")
        << log << kLogHeader.toUtf8() + "\n" + row + "2026-12-31T10:04:05.179+01:00,1,3" << 1 << 0
        << QString() << kLogHeader << 4;
    // The text is the beginning of the tool's own header and has no line end, so it counts as a
    // torn log and not as somebody else's file. The header is written anew, and three rows follow.
    QTest::newRow("a header cut short by a crash is written again")
        << log << QByteArray("time,address,fun") << 1 << 0 << QString() << kLogHeader << 3;
    QTest::newRow("another file is refused and left as it is")
        << log << QByteArray("a,b,c\n1,2,3\n") << 1 << 4
        << "--csv: %dir/log.csv is left as it is: its first line is not the header " + kLogHeader
        << QString() << 0;
    // No line end here either, but "notes" does not begin the header, so the file must not be
    // mistaken for a torn log and overwritten.
    QTest::newRow("another file without a line end too")
        << log << QByteArray("notes") << 1 << 4 << "%dir/log.csv is left as it is" << QString()
        << 0;
    // The trace has a line for the request and one for the reply: 2 lines, 3 polls and 2 runs make
    // 12.
    QTest::newRow("a trace is appended to as well")
        << QStringList{"--trace", "%dir/log.csv"} << QByteArray() << 2 << 0 << QString()
        << kTraceHeader << 12;
    // Wrong use, hence 2 and not 4. The file must not even be created.
    QTest::newRow("one file for the log and the trace")
        << QStringList{"--csv", "%dir/log.csv", "--trace", "%dir/log.csv"} << QByteArray() << 1 << 2
        << "--trace and --csv name the same file" << QString() << 0;
    // The two paths differ as text and the file does not exist yet, so they have to be resolved
    // before they are compared.
    QTest::newRow("one file under two names")
        << QStringList{"--csv", "%dir/log.csv", "--trace", "%dir/./sub/../log.csv"} << QByteArray()
        << 1 << 2 << "--trace and --csv name the same file" << QString() << 0;
    QTest::newRow("the trace on standard output beside the results")
        << QStringList{"--trace", "-"} << QByteArray() << 1 << 2
        << "--trace -: standard output carries the results" << QString() << 0;
}

void TstCliOutputs::logsAcrossRuns()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, before);
    QFETCH(int, runs);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, header);
    QFETCH(int, rows);
    QTemporaryDir dir;
    // %dir/./sub/../log.csv leads to the log only if sub exists.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    const QString path = dir.filePath(QStringLiteral("log.csv"));
    // An empty `before` means no file at all, not a file of no bytes.
    if (!before.isEmpty())
        put(path, before);
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    for (QString &a : args)
        a.replace(QLatin1String("%dir"), dir.path());
    // Each run must end with the row's exit code and message; the second one meets the file as the
    // first left it.
    for (int i = 0; i < runs; ++i) {
        const CliRun r = runCli(QStringList{"poll", "--device", sim.devicePath(), "--baud", "19200",
                                            "--period", "50", "--count", "3"} +
                                args);
        QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
        QVERIFY2(r.err.contains(QString(said).replace(QLatin1String("%dir"), dir.path())),
                 qPrintable(r.err));
    }
    if (header.isEmpty()) {
        // Refused before the first query: the file as it was, nothing on the line.
        QCOMPARE(contents(path).toUtf8(), before);
        // The simulator's own count shows that the refusal came before any request was sent.
        sim.command(QStringLiteral("stats"));
        QVERIFY2(sim.lastAnswer().startsWith(QLatin1String("requests 0 ")),
                 qPrintable(sim.lastAnswer()));
        return;
    }
    const QStringList lines = wholeLines(contents(path));
    // Once in the whole file, not merely at the top: a second run that wrote its header again
    // would be caught here.
    QCOMPARE(lines.count(header), 1);
    QCOMPARE(lines.value(0), header);
    QCOMPARE(lines.size() - 1, rows);
}

void TstCliOutputs::recordTexts_data()
{
    // The words after phcal-cli as a shell reads them, so that any byte can be given.
    QTest::addColumn<QString>("words");
    // Empty for the calibrate rows, which end before they need a stored record.
    QTest::addColumn<QString>("storedTag"); // a record of this tag in the store first
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on stderr
    QTest::addColumn<QString>("out");  // stdout holds this, on one line

    // A device that does not exist lets no row get further than opening it. Text that is refused
    // gives exit code 2; text that is accepted leads to this device and gives 4 with "cannot
    // open".
    const QString open = QStringLiteral(" --device /nonexistent/ttyUSB9");
    const QString cannotOpen = QStringLiteral("cannot open COM4");
    // Characters are counted from 1: in PH, line break, 101 the break is the third. The message
    // shows it as a question mark, so the message itself stays on one line.
    QTest::newRow("a tag with a line break")
        << "calibrate --tag \"$(printf 'PH\\n101')\"" + open << QString() << 2
        << "--tag \"PH?101\": holds a control character (U+000A) at character 3" << QString();
    QTest::newRow("a tag with a tab")
        << "calibrate --tag \"$(printf 'PH-\\t1')\"" + open << QString() << 2
        << "holds a control character (U+0009) at character 4" << QString();
    QTest::newRow("an operator with an escape")
        << "calibrate --tag PH-1 --operator \"$(printf 'Li\\033[31m')\"" + open << QString() << 2
        << "--operator \"Li?[31m\": holds a control character (U+001B) at character 3" << QString();
    // Together with the next row this pins the limit: 100 characters pass, 101 do not.
    QTest::newRow("a tag of 101 characters")
        << "calibrate --tag " + QString(101, QLatin1Char('T')) + open << QString() << 2
        << "is 101 characters long, more than 100" << QString();
    QTest::newRow("a tag of 100 characters is one")
        << "calibrate --tag " + QString(100, QLatin1Char('T')) + open << QString() << 4
        << cannotOpen << QString();
    // Each of these characters takes three bytes in UTF-8, 300 in all, so the row fails if the
    // limit is applied to bytes.
    QTest::newRow("a tag of 100 Chinese characters is one")
        << "calibrate --tag " + QString(100, QChar(0x6C34)) + open << QString() << 4 << cannotOpen
        << QString();
    // Bytes are counted from 0, unlike the characters above: P, H and the hyphen are 0 to 2, so
    // 0xFF is byte 3. The argument's number starts at 1 with calibrate, which makes the tag number
    // 3.
    QTest::newRow("a tag not in UTF-8")
        << "calibrate --tag \"$(printf 'PH-\\377')\"" + open << QString() << 2
        << "argument 3 \"PH-\uFFFD\" is not UTF-8 from byte 3 (0xFF) on" << QString();
    // The position is counted in the whole argument: --operator= takes 11 bytes and Li two more,
    // so the cut character begins at byte 13. E4 B8 are two bytes of a sequence of three.
    QTest::newRow("an operator cut short in its last character")
        << "calibrate --tag PH-1 --operator=\"$(printf 'Li\\344\\270')\"" + open << QString() << 2
        << "is not UTF-8 from byte 13 (0xE4) on" << QString();
    // C0 AF would spell a slash in two bytes where one is enough; UTF-8 forbids such forms, and a
    // decoder that took them would let it through.
    QTest::newRow("an overlong form is no UTF-8")
        << "calibrate --tag \"$(printf 'A\\300\\257')\"" + open << QString() << 2
        << "is not UTF-8 from byte 1 (0xC0) on" << QString();
    // %2 is a placeholder to QString::arg, so a line put together by chained calls could lose it
    // or fill it with another value.
    QTest::newRow("a stored tag with a percent sign, listed")
        << "records"
        << "PH%2-1" << 0 << QString() << "record 1: PH%2-1 address 1, 9.18/4.01";
    // A record stored before these rules: its line stays one line.
    QTest::newRow("a stored tag with a line break, listed")
        << "records"
        << "PH\n101" << 0 << QString() << "PH\\n101 address 1";
}

void TstCliOutputs::recordTexts()
{
    QFETCH(QString, words);
    QFETCH(QString, storedTag);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QString, out);
    QTemporaryDir dir;
    // The store takes the tag as it is given, line break included. That is how a row gets a record
    // with a tag that calibrate would refuse.
    if (!storedTag.isEmpty())
        storeARecord(dir.path(), storedTag);
    CliOptions options;
    options.dataHome = dir.path();
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(options));
    // The tool's path is passed as $0 and quoted, so the shell does not split it or read anything
    // in it; only `words` is shell text. exec puts the tool in the shell's place, so the exit code
    // is the tool's own.
    p.start(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + words, QStringLiteral(PHCAL_CLI)});
    QVERIFY(p.waitForFinished(30000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(err));
    // An empty `said` is contained in any text, so the rows that succeed put no condition on
    // standard error.
    QVERIFY2(err.contains(said), qPrintable(err));
    if (!out.isEmpty()) {
        // One line end in all: a line break from the tag must come out as a backslash and an n.
        QCOMPARE(stdoutText.count(QLatin1Char('\n')), 1);
        QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
    }
}

void TstCliOutputs::summaries_data()
{
    QTest::addColumn<QString>("sensors"); // the simulator's addresses
    // Commands sent to the simulator before the run, and again before the JSON run.
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QStringList>("args"); // poll's, after --period 300
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("summary"); // the end of stderr
    QTest::addColumn<QString>("said");    // the note a failure ends with, also its JSON error

    QTest::newRow("every reply sound")
        << "1" << QStringList{} << QStringList{"--count", "3"} << 0 << "poll: 3 queries: 3 sound\n"
        << QString();
    // One lost reply is not a failure: the address gave two sound replies, so the exit code stays
    // 0.
    QTest::newRow("one reply dropped") << "1" << QStringList{"fault drop-count 1"}
                                       << QStringList{"--count", "3", "--timeout", "250"} << 0
                                       << "poll: 3 queries: 2 sound, 1 none\n"
                                       << QString();
    // Replies that arrive but are damaged must be counted as crc and not as none. With no sound
    // reply from the address the exit code is 3.
    QTest::newRow("every reply with a wrong CRC, not a timeout")
        << "1" << QStringList{"fault garble 1"} << QStringList{"--count", "3", "--timeout", "250"}
        << 3 << "poll: 3 queries: 0 sound, 3 crc\n"
        << "no sound reply from address 1 in 3 queries";
    QTest::newRow("a single query")
        << "1" << QStringList{} << QStringList{"--count", "1"} << 0 << "poll: 1 query: 1 sound\n"
        << QString();
    // The sensor refuses registers from 250 on with exception 02. The poll stops at this first
    // answer although three queries were asked for, and has an exit code of its own.
    QTest::newRow("an exception ends the poll")
        << "1" << QStringList{} << QStringList{"--count", "3", "--start", "250", "--registers", "7"}
        << 5 << "poll: 1 query: 0 sound, 1 exception:02\n"
        << QString();
    // Ten queries over ten addresses give each one a turn. Five of them answer, and still the exit
    // code is 3: one silent address is enough, and the note lists all of those.
    QTest::newRow("ten addresses, five of them absent")
        << "1,3,5,7,9" << QStringList{}
        << QStringList{"--address", "1,2,3,4,5,6,7,8,9,10", "--count", "10", "--timeout", "250"}
        << 3
        << "poll: 10 queries: 5 sound, 5 none\n"
           "poll: address 1: 1 query: 1 sound\n"
           "poll: address 2: 1 query: 0 sound, 1 none\n"
           "poll: address 3: 1 query: 1 sound\n"
           "poll: address 4: 1 query: 0 sound, 1 none\n"
           "poll: address 5: 1 query: 1 sound\n"
           "poll: address 6: 1 query: 0 sound, 1 none\n"
           "poll: address 7: 1 query: 1 sound\n"
           "poll: address 8: 1 query: 0 sound, 1 none\n"
           "poll: address 9: 1 query: 1 sound\n"
           "poll: address 10: 1 query: 0 sound, 1 none\n"
        << "no sound reply from address 2, 4, 6, 8, 10 in 10 queries";
    // The queries take turns, so four of them make two for each address. The summary keeps the
    // order given to --address, not the numerical one.
    QTest::newRow("two addresses, both there")
        << "1,2" << QStringList{} << QStringList{"--address", "2,1", "--count", "4"} << 0
        << "poll: 4 queries: 4 sound\n"
           "poll: address 2: 2 queries: 2 sound\n"
           "poll: address 1: 2 queries: 2 sound\n"
        << QString();
}

void TstCliOutputs::summaries()
{
    QFETCH(QString, sensors);
    QFETCH(QStringList, faults);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, summary);
    QFETCH(QString, said);
    SimProcess sim;
    QVERIFY(sim.start({"--address", sensors, "--noise", "0"}));
    for (const QString &f : faults)
        QVERIFY(sim.command(f));
    const QStringList poll =
        QStringList{"poll", "--device", sim.devicePath(), "--baud", "19200", "--period", "300"} +
        args;
    const CliRun r = runCli(poll);
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    // The note follows the summary directly, and the comparison with the end of standard error
    // makes sure that nothing comes after it. The rest of the line names the port and the device,
    // known only now.
    const QString end = said.isEmpty() ? summary : summary + "phcal-cli: " + said;
    QVERIFY2(r.err.endsWith(end + (said.isEmpty() ? "" : " on COM4 (" + sim.devicePath() + ")\n")),
             qPrintable(r.err));
    // In JSON the failure says the same, never an empty error.
    if (exitCode == 0)
        return;
    // A fault given as a count is used up by the first run, so the faults are set again to let the
    // JSON run meet the same line.
    for (const QString &f : faults)
        QVERIFY(sim.command(f));
    const CliRun json = runCli(poll + QStringList{"--json"});
    QCOMPARE(json.exitCode, exitCode);
    // Results may come before the failure, one object a line, and the failure is the last. Without
    // trimmed() the section after the final line end would be empty.
    const QString lastLine = json.out.trimmed().section(QLatin1Char('\n'), -1);
    const QJsonObject o = QJsonDocument::fromJson(lastLine.toUtf8()).object();
    QCOMPARE(o.value("exit").toInt(), exitCode);
    QVERIFY2(!o.value("error").toString().isEmpty(), qPrintable(json.out));
    if (!said.isEmpty())
        QVERIFY2(o.value("error").toString().startsWith(said), qPrintable(json.out));
}

namespace {

// The subcommands that "every reading" in the README's table stands for. jsonShape also requires a
// time and a verdict in each of their results, so a new one has to meet that as well.
const QStringList kReadings{"measure",    "poll",       "scan",         "read-coef",
                            "read-point", "write-coef", "read-address", "change-address"};

// A field of the README's table of JSON lines: its kind, the subcommands it comes in, and
// whether a failure's object has it.
struct JsonField {
    // The words of the Kind column as they stand in the README; ofKind compares them literally.
    QString kind;
    QStringList in;
    bool failure = false;
};

// The table under "| Field | Kind | In |" in the README.
QHash<QString, JsonField> jsonSchema()
{
    // If the README cannot be read the schema is empty, and jsonShape stops at its first check.
    QFile readme(QStringLiteral(PHCAL_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    QHash<QString, JsonField> schema;
    bool inTable = false;
    // Names in the table stand between backquotes; other words in a cell are plain text and are
    // not taken for names.
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("| Field | Kind | In |"))) {
            inTable = true;
            continue;
        }
        // Skips all that comes before the table's head, and the rule beneath it.
        if (!inTable || line.startsWith(QLatin1String("|---")))
            continue;
        // The first line that does not begin with a bar ends the table, so later tables in the
        // README are not read.
        if (!line.startsWith(QLatin1Char('|')))
            break;
        // A row begins with a bar, so the split puts an empty string at 0 and the three columns at
        // 1 to 3. A bar inside a cell would shift them.
        const QStringList cells = line.split(QLatin1Char('|'));
        JsonField field;
        field.kind = cells.value(2).trimmed();
        const QString in = cells.value(3);
        field.failure = in.contains(QLatin1String("a failure"));
        if (in.contains(QLatin1String("every reading")))
            field.in = kReadings;
        // Subcommands named one by one are added to those of "every reading", so a cell may have
        // both.
        for (auto m = quoted.globalMatch(in); m.hasNext();)
            field.in << m.next().captured(1);
        // A row may describe several fields at once; each name gets the same entry.
        for (auto m = quoted.globalMatch(cells.value(1)); m.hasNext();)
            schema.insert(m.next().captured(1), field);
    }
    return schema;
}

// A kind that is not listed here gives false, so a new wording in the README fails the test until
// it is added.
bool ofKind(const QJsonValue &v, const QString &kind)
{
    if (kind == QLatin1String("string"))
        return v.isString();
    if (kind == QLatin1String("number"))
        return v.isDouble();
    if (kind == QLatin1String("number or null"))
        return v.isDouble() || v.isNull();
    if (kind == QLatin1String("boolean"))
        return v.isBool();
    if (kind == QLatin1String("string or null"))
        return v.isString() || v.isNull();
    if (kind == QLatin1String("boolean or null"))
        return v.isBool() || v.isNull();
    if (kind == QLatin1String("object"))
        return v.isObject();
    if (kind == QLatin1String("array"))
        return v.isArray();
    if (kind == QLatin1String("object of numbers")) {
        // toObject() gives an empty object for any other type, which would pass the loop untested;
        // isObject() at the end decides that case.
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!it.value().isDouble())
                return false;
        return v.isObject();
    }
    return false;
}

} // namespace

void TstCliOutputs::jsonShape_data()
{
    // %sim: the simulator's line; records and calibrate use a store of their own.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Exit code 0 unless a row gives another.
    const auto row = [](const char *name, const QStringList &args, int exitCode = 0) {
        QTest::newRow(name) << args << exitCode;
    };
    row("measure", {"measure", "--registers", "7", "%sim"});
    row("poll", {"poll", "--count", "2", "--period", "50", "--registers", "4", "%sim"});
    // Two queries, one for each address: 1 gives a result line and 9 makes the run fail, so both
    // shapes come up in one output.
    row("poll of an absent address",
        {"poll", "--address", "1,9", "--count", "2", "--period", "50", "--timeout", "40", "%sim"},
        3);
    row("read-coef", {"read-coef", "%sim"});
    row("read-point", {"read-point", "2", "%sim"});
    row("write-coef", {"write-coef", "2.004008", "%sim"});
    row("read-address", {"read-address", "%sim"});
    // Changes the address of this row's simulator only, since each row starts its own.
    row("change-address", {"change-address", "1", "7", "%sim"});
    row("scan", {"scan", "--baud", "19200", "--to", "3", "%sim"});
    row("compute-coef", {"compute-coef", "2000", "1000"});
    row("records", {"records"});
    // jsonShape writes offered.csv before the run.
    row("records --import", {"records", "--import", "%dir/offered.csv"});
    row("records --verify", {"records", "--verify"});
    row("records --head", {"records", "--head"});
    row("records --due", {"records", "--due"});
    // The probe never moves: both points read alike, and no coefficient is written. (A record's
    // shape is the records row's.)
    row("calibrate in one buffer twice",
        {"calibrate", "--tag", "PH-1", "--no-wait", "--yes", "--sample-ms", "20", "--stable-window",
         "0.2", "%sim"},
        7);
    row("health", {"health", "--duration", "1", "--period", "50", "--address-read", "%sim"});
    row("health of an absent address",
        {"health", "--address", "9", "--duration", "1", "--period", "50", "--timeout", "40",
         "%sim"},
        8);
    row("a failure", {"measure", "--address", "9", "--timeout", "100", "%sim"}, 3);
}

void TstCliOutputs::jsonShape()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const QHash<QString, JsonField> schema = jsonSchema();
    // Two fields that have to be in the table: a README whose table was moved or reworded fails
    // here, not with a complaint about each field.
    QVERIFY(schema.contains(QStringLiteral("time")) && schema.contains(QStringLiteral("exit")));
    QTemporaryDir dir;
    storeARecord(dir.path());
    // A record as calibrate offers one the store refused.
    CalibrationRecord offered;
    offered.utcMs = 1798714188043;
    offered.tag = QStringLiteral("PH-102");
    offered.coefficient = QStringLiteral("2.004008");
    // Written with the program's own CSV code, so the file has the form that --import reads.
    put(dir.filePath(QStringLiteral("offered.csv")),
        CalibrationRecordFile::csv({offered}).toUtf8());
    SimProcess sim;
    // The same filling in as fillIn, with removeAll telling whether the row wants a simulator.
    if (args.removeAll(QStringLiteral("%sim")) > 0) {
        QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
        args << "--device" << sim.devicePath() << "--baud"
             << "19200";
    }
    for (QString &a : args)
        a.replace(QLatin1String("%dir"), dir.path());
    CliOptions options;
    options.dataHome = dir.path();
    options.input = "\n\n\n"; // calibrate's Enter at each point and the check; the others read none
    const CliRun r = runCli(args + QStringList{"--json"}, options);
    QVERIFY2(r.finished && r.exitCode == exitCode, qPrintable(r.describe()));
    // The subcommand selects the README's entries, so it has to be the first argument of each row.
    const QString subcommand = args.first();
    const QStringList lines = wholeLines(r.out);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        QJsonParseError parsed;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &parsed).object();
        QVERIFY2(parsed.error == QJsonParseError::NoError, qPrintable(line));
        // An object with an error is held to the fields marked for failures, any other to those of
        // its subcommand. The exit code does not decide this, because a run that fails may have
        // printed results before.
        const bool failure = o.contains(QStringLiteral("error"));
        for (auto it = o.begin(); it != o.end(); ++it) {
            // A key missing from the README gives an empty entry, with no subcommand and no
            // failure mark, and so fails the next check in either case.
            const JsonField field = schema.value(it.key());
            QVERIFY2(failure ? field.failure : field.in.contains(subcommand),
                     qPrintable(it.key() + QStringLiteral(" is not in the README for ") +
                                subcommand + QStringLiteral(": ") + line));
            QVERIFY2(ofKind(it.value(), field.kind),
                     qPrintable(it.key() + QStringLiteral(" is not ") + field.kind + ": " + line));
        }
        if (failure) {
            QVERIFY2(!o.value("error").toString().isEmpty(), qPrintable(line));
            // A script that reads only the output must learn the same code as one that reads the
            // process's status.
            QCOMPARE(o.value("exit").toInt(), exitCode);
        } else if (kReadings.contains(subcommand)) {
            QVERIFY2(o.contains(QStringLiteral("time")) && o.contains(QStringLiteral("verdict")),
                     qPrintable(line));
        }
    }
}

void TstCliOutputs::modesUnderUmask000_data()
{
    // Run under umask 000, as a service may be started. %dir: the run's own folder (0755), with
    // the data folder XDG_DATA_HOME at %dir/data and a file of records at %dir/records.csv;
    // %sim: the simulator's line. made: the modes of what the run made, by path under %dir;
    // shared: folders made 2770 before the run, the modes they must keep.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("shared");
    // Octal modes by path relative to the run's folder.
    QTest::addColumn<QMap<QString, int>>("made");

    using Modes = QMap<QString, int>;
    // The program's own data folder, every part it makes of it, and its store: its user's alone.
    QTest::newRow("records store in the data folder")
        << QStringList{"records", "--import", "%dir/records.csv"} << QStringList{}
        << Modes{{"data", 0700}, {"data/phcal", 0700}, {"data/phcal/calibration.sqlite", 0600}};
    // Folders that were opened to a group on purpose must not be narrowed by the program, yet the
    // store it makes inside them is still for its user alone.
    QTest::newRow("data folder shared on purpose")
        << QStringList{"records", "--import", "%dir/records.csv"}
        << QStringList{"data", "data/phcal"} << Modes{{"data/phcal/calibration.sqlite", 0600}};
    // What the operator names follows the umask, but no one else may write it.
    QTest::newRow("data log and trace")
        << QStringList{"poll",  "--count",      "2",       "--period",       "50",
                       "--csv", "%dir/log.csv", "--trace", "%dir/trace.csv", "%sim"}
        << QStringList{} << Modes{{"log.csv", 0644}, {"trace.csv", 0644}};
    // Under umask 000 a file created in the ordinary way gets 0666; taking write permission from
    // group and others leaves 0644.
    QTest::newRow("certificate") << QStringList{"records", "--certificate", "1", "--out",
                                                "%dir/c.pdf"}
                                 << QStringList{} << Modes{{"c.pdf", 0644}};
    // With --store the folders on the way are created as well, and like the file they may be read
    // by others but not written.
    QTest::newRow("store elsewhere")
        << QStringList{"records", "--import", "%dir/records.csv", "--store",
                       "%dir/plant/line1/cal.sqlite"}
        << QStringList{}
        << Modes{{"plant", 0755}, {"plant/line1", 0755}, {"plant/line1/cal.sqlite", 0644}};
    QTest::newRow("store in a folder shared on purpose")
        << QStringList{"records", "--import", "%dir/records.csv", "--store", "%dir/team/cal.sqlite"}
        << QStringList{"team"} << Modes{{"team/cal.sqlite", 0644}};
}

void TstCliOutputs::modesUnderUmask000()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, shared);
    using Modes = QMap<QString, int>;
    // The alias is needed because the comma in QMap<QString, int> would split the macro's argument
    // in two.
    QFETCH(Modes, made);
    QTemporaryDir dir;
    // QTemporaryDir creates its folder for the owner alone; the rows assume 0755.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString dataHome = dir.filePath(QStringLiteral("data"));
    for (const QString &folder : shared) {
        QVERIFY(QDir(dir.path()).mkpath(folder));
        // Set after mkpath, whose result depends on the test's own umask. The leading 2 is the
        // set-group-ID bit, which modeOf reports too, so losing it would show.
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(folder)).constData(), 02770), 0);
    }
    // The certificate needs record 1. It is stored by the test itself, so this row says nothing
    // about the modes of the store.
    if (args.contains(QLatin1String("--certificate")))
        storeARecord(dataHome);
    put(dir.filePath(QStringLiteral("records.csv")),
        CalibrationRecordFile::csv({sampleRecord()}).toUtf8());
    SimProcess sim;
    QVERIFY(fillIn(args, dir.path(), sim));
    // Before the run: what is there already, the test's own.
    QSet<QString> before;
    // Taken after the last file of the test's own and before the run. Those files have the modes
    // of the test's umask and must not be held against the tool.
    for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        before.insert(QDir(dir.path()).relativeFilePath(it.next()));

    CliOptions options;
    options.dataHome = dataHome;
    options.umask = 0;
    const CliRun r = runCli(args, options);
    QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.describe()));

    // The permission bits with set-user-ID, set-group-ID and sticky, or -1 if the path does not
    // exist. Since -1 equals no mode and has all bits set, a missing path fails both kinds of
    // check below.
    const auto modeOf = [&](const QString &relative) {
        struct stat st {};
        return ::stat(QFile::encodeName(dir.filePath(relative)).constData(), &st) == 0
                   ? int(st.st_mode & 07777)
                   : -1;
    };
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        QVERIFY2(modeOf(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: %2, not %3")
                                .arg(it.key(), QString::number(modeOf(it.key()), 8),
                                     QString::number(it.value(), 8))));
    // The run worked inside these folders and must have left their modes alone.
    for (const QString &folder : shared)
        QCOMPARE(modeOf(folder), 02770);
    // Nothing the run made, whatever it is (a journal, a temporary file left), may be written
    // by group or others.
    for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        // 022 are the write bits of group and others: 0644 & 022 is 0 and passes, 0664 & 022 is
        // 020 and fails.
        const QString relative = QDir(dir.path()).relativeFilePath(it.next());
        if (!before.contains(relative))
            QVERIFY2(
                (modeOf(relative) & 022) == 0,
                qPrintable(relative + QStringLiteral(": ") + QString::number(modeOf(relative), 8)));
    }
}

QTEST_GUILESS_MAIN(TstCliOutputs)
#include "tst_clioutputs.moc"
