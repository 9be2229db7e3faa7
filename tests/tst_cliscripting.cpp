// What a script relies on from phcal-cli, case by case: each row a shell command line run
// whole against the simulated sensor on its pseudo-terminal, with the outcome it must give (exit
// status, what stdout and stderr hold, what is left in a file, what the simulator was sent).
// The shell gives the cases their redirections (closed descriptors, one file for two outputs,
// a full disk, a reader that goes away) as a script's caller would.
#include "features/calibration/calibrationrecord.h"
#include "fixtures/samplerecord.h"
#include "fixtures/simprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A regular expression matched anywhere in text; one that is empty asks for an empty text.
bool matches(const QString &pattern, const QString &text)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// The counter of that name in the simulator's "stats" answer ("requests 3 replies 3 ...").
int counter(const QString &stats, const QString &name)
{
    const QStringList words = stats.split(QLatin1Char(' '));
    const qsizetype at = words.indexOf(name);
    return at >= 0 && at + 1 < words.size() ? words[at + 1].toInt() : -1;
}

} // namespace

class TstCliScripting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cases_data();
    void cases();

private:
    QString m_locales; // a folder of locales built for the run (GB18030)
    QTemporaryDir m_localeDir;
};

void TstCliScripting::initTestCase()
{
    QVERIFY(m_localeDir.isValid());
    // A locale of another encoding than UTF-8, built here as an operator's system has it.
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("zh_CN"), QStringLiteral("-f"),
                     QStringLiteral("GB18030"),
                     m_localeDir.filePath(QStringLiteral("zh_CN.GB18030"))});
    QVERIFY(localedef.waitForFinished(120000));
    QVERIFY2(QFileInfo(m_localeDir.filePath(QStringLiteral("zh_CN.GB18030"))).isDir(),
             localedef.readAllStandardError().constData());
    m_locales = m_localeDir.path();
}

void TstCliScripting::cases_data()
{
    // command: run by sh in the case's own folder, with $CLI the tool, $D the simulator's
    // device and $W that folder. out, err: regular expressions that stdout and stderr must
    // match (out empty: nothing at all; err empty: not checked). file: under $W, what must be left
    // of it (fileRe). sim: commands for the simulator before the run; sent: a counter of its stats
    // after the run and the value it must have (empty: not checked). lang: the run's LANG.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fileRe");
    QTest::addColumn<QStringList>("sim");
    QTest::addColumn<QString>("sent"); // "ignored 0"
    QTest::addColumn<QString>("lang");

    const QString en = QStringLiteral("en_US.UTF-8");
    const auto row = [&](const char *name, const QString &command, int exitCode, const QString &out,
                         const QString &err, const QString &file = {}, const QString &fileRe = {},
                         const QStringList &sim = {}, const QString &sent = {},
                         const QByteArray &input = {}) {
        QTest::newRow(name) << command << input << exitCode << out << err << file << fileRe << sim
                            << sent << en;
    };

    const auto inLocale = [&](const char *name, const QString &lang, const QString &command,
                              int exitCode, const QString &out, const QString &err) {
        QTest::newRow(name) << command << QByteArray() << exitCode << out << err << QString()
                            << QString() << QStringList() << QString() << lang;
    };

    // 16: messages in the locale's encoding; what programs read stays UTF-8.
    const QString gb = QStringLiteral("zh_CN.GB18030");
    inLocale("16 a note in GB18030", gb, "$CLI measure --device /nonexistent", 4, {},
             QString::fromUtf8("^phcal-cli: 无法打开 COM4 \\(/nonexistent\\)"));
    inLocale("16 the window's message in GB18030", gb, "$CLI write-coef abc --device $D", 2, {},
             QString::fromUtf8("^phcal-cli: 你输入的值有误!\nhint: VALUE"));
    inLocale("16 JSON stays UTF-8 in GB18030", gb,
             "$CLI measure --json --device /nonexistent 2>/dev/null", 4,
             QString::fromUtf8("^\\{\"error\":\"无法打开 COM4"), {});

    // 1: no result on the sensor line, nor lost on another descriptor.
    row("1 stdin and stdout closed: nothing written onto the line",
        "$CLI poll --device $D --count 3 --period 200 <&- >&-", 0, {}, "poll: 3 queries: 3 sound",
        {}, {}, {}, "ignored 0");
    row("1 stdout closed: measure ends as with /dev/null", "$CLI measure --device $D >&-", 0, {},
        {}, {}, {}, {}, "ignored 0");
    row("1 stderr closed: the result still on stdout", "$CLI measure --device $D 2>&-", 0,
        "^pH=7.00\n$", {});

    // 2: no coefficient the sensor cannot hold.
    row("2 write-coef negative refused, the window's word named",
        "$CLI write-coef -2.004008 --device $D", 2, {},
        "write-coef -2.004008: a negative coefficient.*word 65336, read back as 653.36", {}, {}, {},
        "requests 0");
    row("2 write-coef -655.36 refused", "$CLI write-coef -655.36 --device $D", 2, {},
        "negative coefficient.*word 0", {}, {}, {}, "requests 0");
    row("2 write-coef rounding to word 0 refused", "$CLI write-coef 0.004 --device $D", 2, {},
        "rounds to word 0", {}, {}, {}, "requests 0");
    row("2 write-coef 0 refused", "$CLI write-coef 0 --device $D", 2, {}, "rounds to word 0");
    row("2 write-coef the smallest written", "$CLI write-coef 0.01 --device $D", 0, "^0.01\n$", {});
    row("2 compute-coef swapped readings", "$CLI compute-coef 1000 2000", 2, {},
        "-2.004008.*look swapped");
    row("2 compute-coef equal readings", "$CLI compute-coef 1000 1000", 2, {},
        "the two raw readings are equal");
    row("2 compute-coef into write-coef writes nothing",
        "$CLI write-coef \"$($CLI compute-coef 1000 2000 2>/dev/null)\" --device $D", 2, {},
        "missing operand|VALUE", {}, {}, {}, "requests 0");
    row("2 --help offers no negative example", "$CLI --help", 0, "^(?![\\s\\S]*write-coef -)", {});

    // 3: reads print the register's number; the window's display rule is a note.
    row("3 read-coef after write-coef 0.14",
        "$CLI write-coef 0.14 --device $D >/dev/null && $CLI read-coef --device $D", 0, "^0.140\n$",
        "the window shows 4 for word 14");
    row("3 read-point word 13", "$CLI read-point 2 --device $D --json", 0, "\"reading\":13[,}]",
        "the window shows 2 for word 13", {}, {}, {"raw 13"});

    // 4: two outputs never share a file; one on standard output or error is written through.
    row("4 trace onto the file stdout goes to",
        "$CLI poll --count 1 --trace same.txt --device $D > same.txt", 2, {},
        "--trace same.txt is the file standard output goes to", "same.txt", "^$", {}, "requests 0");
    row("4 trace onto the file stderr goes to", "$CLI measure --trace t.csv --device $D 2>t.csv", 2,
        {}, {}, "t.csv", "is the file standard error goes to", {}, "requests 0");
    row("4 csv and trace by two names of one file",
        "ln -s log.csv other.csv; $CLI poll --count 1 --csv log.csv --trace other.csv --device $D",
        2, {}, "name the same file", {}, {}, {}, "requests 0");
    row("4 trace on /dev/stdout beside the results", "$CLI measure --trace /dev/stdout --device $D",
        2, {}, "standard output carries the results", {}, {}, {}, "requests 0");
    row("4 trace on /dev/stderr alone kept whole",
        "$CLI measure --trace /dev/stderr --device $D 2>err.txt", 0, "^pH=7.00\n$", {}, "err.txt",
        "^time,direction,latency_ms,bytes,verdict\n[^\n]*,TX,[^\n]*\n[^\n]*,RX,[^\n]*,ok\n$");
    row("4 csv on /dev/stdout into a file kept whole",
        "$CLI poll --count 2 --period 200 --csv /dev/stdout --device $D > log.csv", 0, {}, {},
        "log.csv", "^time,address,[^\n]*\n([^\n]*,ok,[^\n]*\n){2}$");
    row("4 csv on /dev/stdout appends to a log under >>",
        "echo keep > log.txt; $CLI poll --count 1 --csv /dev/stdout --device $D >> log.txt", 0, {},
        {}, "log.txt", "^keep\ntime,address,[^\n]*\n[^\n]*,ok,[^\n]*\n$");

    // 5: a poll whose every output failed lets the port go at once.
    row("5 csv on stdout, reader gone, SIGPIPE ignored",
        "(trap '' PIPE; $CLI poll --csv - --period 100 --device $D; echo \"poll exit $?\" >&2) | "
        "head -n 1",
        0, "^time,address,", "data log stopped: .*poll exit 4");
    row("5 csv on stdout, disk full",
        "(trap '' XFSZ; ulimit -f 1; exec $CLI poll --csv - --period 50 --device $D > log.csv); "
        "echo \"poll exit $?\" >&2",
        0, {}, "poll exit 4", "log.csv", "^time,address,[^\n]*\n([^\n]*,ok,[^\n]*\n)+$");
    row("5 csv file failed, stdout still read: the poll goes on",
        "(trap '' XFSZ; ulimit -f 1; exec $CLI poll --count 12 --period 50 --csv log.csv "
        "--device $D)",
        4, "^(pH=7.00\n){12}$", "the data log stopped");

    // 6: stdout's last line whole or absent on a full disk.
    row("6 --json onto a full disk",
        "(trap '' XFSZ; ulimit -f 1; exec $CLI poll --json --period 50 --device $D > out.json); "
        "echo \"poll exit $?\" >&2",
        0, {}, "poll exit 4", "out.json", "^(\\{[^\n]*\\}\n)+$");
    row("6 --csv - onto a full disk",
        "(trap '' XFSZ; ulimit -f 1; exec $CLI poll --csv - --period 50 --device $D > out.csv); "
        "echo \"poll exit $?\" >&2",
        0, {}, "poll exit 4", "out.csv", "^time,[^\n]*\n([^\n]*,19200\n)+$");

    // 7: --address last wins.
    row("7 --address list then one",
        "$CLI poll --address 1,2 --address 1 --count 2 --period 200 "
        "--device $D",
        0, "^pH=7.00\npH=7.00\n$", "poll: 2 queries: 2 sound");

    // 8: --retries through each request's reply: every try in the trace, one row a query.
    row("8 poll retries a dropped query",
        "$CLI poll --count 2 --period 1500 --timeout 300 --retries 2 --trace t.csv --csv l.csv "
        "--device $D && grep -c ',TX,' t.csv && grep -c ',ok,' l.csv",
        0, "^pH=7.00\npH=7.00\n3\n2\n$", "poll: 2 queries, 3 tries: 2 sound", "l.csv",
        "^time,[^\n]*\n([^\n]*,ok,[^\n]*\n){2}$", {"fault drop-count 1"}, "drop 1");
    row("8 poll without retries: the dropped query is none",
        "$CLI poll --count 2 --period 1500 --timeout 300 --device $D", 0, "^pH=7.00\n$",
        "poll: 2 queries: 1 sound, 1 none", {}, {}, {"fault drop-count 1"});
    row("8 scan retries a dropped probe",
        "$CLI scan --baud 19200 --to 2 --retries 1 --trace t.csv --device $D && "
        "grep -c 'FA 25 02 00 00 01 99 FE' t.csv",
        0, "^baud=19200 address=1 pH=7.00 temperature=25.00\n2\n$", {}, {}, {},
        {"fault drop-count 1"});
    row("8 scan without retries misses it", "$CLI scan --baud 19200 --to 2 --device $D", 3, {},
        "no sensor answered", {}, {}, {"fault drop-count 1"});

    // 9: every failure in --json mode is one JSON line on stdout.
    row("9 usage error in JSON", "$CLI measure --json --address 0", 2,
        "^\\{\"error\":\"--address \\\\\"0\\\\\": expected a whole number from 1 to 247\","
        "\"exit\":2\\}\n$",
        "expected a whole number");
    row("9 unknown option in JSON", "$CLI measure --json --frobnicate", 2,
        "^\\{\"error\":\"unknown option.*\"exit\":2\\}\n$", {});

    // 14: values named by register in text and JSON; the CSV keeps the window's slots.
    row("14 --registers 7 names register 4 coefficient", "$CLI measure --registers 7 --device $D",
        0, "^pH=7.00 temperature=25.00 coefficient=1.00 register_6=10132\n$", {});
    row("14 --start 1 reads raw, never ph", "$CLI measure --start 1 --json --device $D", 0,
        "\"values\":\\{\"raw\":1300\\}", {});
    row("14 --start 2 reads temperature, never ph or humidity",
        "$CLI measure --start 2 --device $D", 0, "^temperature=25.00\n$", {});
    row("14 a temperature below zero", "$CLI measure --start 2 --json --device $D", 0,
        "\"values\":\\{\"temperature\":-5.25\\}", {}, {}, {}, {"temp -5.25"});
    row("14 the CSV log keeps the display slots",
        "$CLI poll --count 1 --start 2 --csv - --device $D", 0,
        "^time,address,function,ph,temperature,humidity,pressure,verdict,reply,port,baud\n"
        "[^,]*,1,3,,,2.500,,ok,",
        {});

    // 15: exceptions 05 and 06 counted while the poll goes on; others end it.
    row("15 busy and acknowledge counted, the poll goes on",
        "$CLI poll --count 5 --period 200 --device $D", 0, "^(pH=7.00\n){3}$",
        "poll: 5 queries: 3 sound, 1 exception:05, 1 exception:06", {}, {},
        {"fault busy-count 1", "fault acknowledge-count 1"});
    row("15 another exception ends the poll at once",
        "$CLI poll --count 5 --period 200 --start 250 --registers 7 --device $D", 5, {},
        "exception 02 .*poll: 1 query: 0 sound, 1 exception:02");

    // 13: the end of the input is no Enter.
    row("13 calibrate with no input writes nothing",
        "$CLI calibrate --tag PH-1 --no-wait --yes --device $D < /dev/null", 7, {},
        "the input ended before the 9.18 point was taken.*nothing was written", {}, {}, {},
        "requests 0");

    // 16: the smaller ones.
    row("16 Ctrl-C at calibrate's prompt is said",
        "mkfifo in; $CLI calibrate --tag PH-1 --json --device $D <in 2>err.txt & pid=$!; "
        "exec 3>in; until grep -q 'press Enter' err.txt 2>/dev/null; do sleep 0.1; done; "
        "kill -INT $pid; wait $pid",
        7, "^\\{\"error\":\"calibration stopped \\(Ctrl-C\\) before the 9.18 point", {}, "err.txt",
        "phcal-cli: calibration stopped \\(Ctrl-C\\)", {}, "requests 0");
    row("16 a folder as --device", "$CLI measure --device $W", 4, {},
        "is a folder, not a serial device");
    row("16 a plain file as --device", "touch plain; $CLI measure --device plain", 4, {},
        "plain is a plain file, not a serial device");
    row("16 write-coef hint: addresses 1 to 247", "$CLI write-coef abc --device $D", 2, {},
        "hint: VALUE must be a number from 0.01 to 655.35.*--address a whole number from 1 to "
        "247");
    row("16 --no-verify says verified false", "$CLI write-coef 1.5 --no-verify --json --device $D",
        0, "\"verified\":false", {});
    row("16 a header-only export imports",
        "printf '%s\\n' \"$HEADER\" > empty.csv; $CLI records --import empty.csv", 0, {},
        "empty.csv holds no record; nothing was stored");
    row("16 comm.set's rate the port cannot run at",
        "mkdir -p config/phcal; printf '1,19201\\r\\n' > config/phcal/comm.set; "
        "$CLI measure --port COM1=$D",
        2, {}, "config/phcal/comm.set keeps the rate 19201, which the port does not run at", {}, {},
        {}, "requests 0");
    row("16 --out - writes the certificate to stdout",
        "$CLI records --import rec.csv > /dev/null && $CLI records --certificate 1 --out - > "
        "c.pdf && head -c 5 c.pdf && test ! -e ./-",
        0, "^%PDF-$", {});
    // 17: the documentation's promises kept.
    row("17 exit 70 in --help", "$CLI --help", 0, "\n  70 ", {});
    row("17 a log begun with the earlier header goes on in its columns",
        "printf 'time,address,function,ph,temperature,humidity,pressure,verdict,reply\\n' > "
        "old.csv; $CLI poll --count 1 --csv old.csv --device $D",
        0, "^pH=7.00\n$", {}, "old.csv",
        "^time,address,function,ph,temperature,humidity,pressure,verdict,reply\n"
        "[^,\n]*,1,3,7.00,,,,ok,01 03 04 02 BC 05 14 [0-9A-F ]*\n$");
    row("17 read-address refuses --address", "$CLI read-address --address 3 --device $D", 2, {},
        "takes no --address", {}, {}, {}, "requests 0");
}

void TstCliScripting::cases()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, file);
    QFETCH(QString, fileRe);
    QFETCH(QStringList, sim);
    QFETCH(QString, sent);
    QFETCH(QString, lang);

    SimProcess simulator;
    QVERIFY(simulator.start({QStringLiteral("--noise"), QStringLiteral("0")}));
    for (const QString &line : sim)
        QVERIFY2(simulator.command(line), qPrintable(line));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys())
        if (key.startsWith(QLatin1String("PHCAL_COM")) || key.startsWith(QLatin1String("LC_")))
            env.remove(key);
    env.remove(QStringLiteral("LANGUAGE"));
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("LOCPATH"), m_locales);
    env.insert(QStringLiteral("CLI"), QStringLiteral(PHCAL_CLI));
    env.insert(QStringLiteral("D"), simulator.devicePath());
    env.insert(QStringLiteral("W"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    // A records file to import, and the records' CSV header.
    env.insert(QStringLiteral("HEADER"), CalibrationRecordFile::csvHeader());
    {
        QFile records(dir.filePath(QStringLiteral("rec.csv")));
        QVERIFY(records.open(QIODevice::WriteOnly));
        records.write(CalibrationRecordFile::csv({sampleRecord()}).toUtf8());
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(dir.path());
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    QVERIFY(shell.waitForStarted());
    shell.write(input);
    shell.closeWriteChannel();
    QVERIFY2(shell.waitForFinished(120000), qPrintable(command));
    const QString stdoutText = QString::fromUtf8(shell.readAllStandardOutput());
    // Messages in the locale's encoding: read back in it.
    const QByteArray errBytes = shell.readAllStandardError();
    const QString stderrText = lang.endsWith(QLatin1String("GB18030"))
                                   ? QString(QStringDecoder("GB18030").decode(errBytes))
                                   : QString::fromUtf8(errBytes);
    const QString said = QStringLiteral("%1\nexit %2\nstdout: %3\nstderr: %4")
                             .arg(command)
                             .arg(shell.exitCode())
                             .arg(stdoutText, stderrText);
    QVERIFY2(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == exitCode,
             qPrintable(said));
    QVERIFY2(matches(out, stdoutText), qPrintable(said));
    if (!err.isEmpty())
        QVERIFY2(matches(err, stderrText), qPrintable(said));
    if (!file.isEmpty())
        QVERIFY2(matches(fileRe, contents(dir.filePath(file))),
                 qPrintable(said + QStringLiteral("\n") + file + QStringLiteral(": ") +
                            contents(dir.filePath(file))));
    if (!sent.isEmpty()) {
        QVERIFY(simulator.command(QStringLiteral("stats")) ||
                simulator.lastAnswer().startsWith(QLatin1String("requests")));
        const QString name = sent.section(QLatin1Char(' '), 0, -2);
        QCOMPARE(counter(simulator.lastAnswer(), name), sent.section(QLatin1Char(' '), -1).toInt());
    }
}

QTEST_GUILESS_MAIN(TstCliScripting)
#include "tst_cliscripting.moc"
