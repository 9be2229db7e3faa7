/*
 * Checks how the window's command line is parsed, first by calling the parsing functions directly
 * and then by starting the built program. The functions named take... edit the argument list in
 * place: what they accept is removed and stored in the second parameter, the rest stays for the
 * caller, and the returned text is empty unless something was refused. Refused arguments stay in
 * the list too, and the stored result is then expected unchanged. The tables supply argument lists
 * with the expected outcome, and the method of the same name runs once per row. The last two tests
 * judge a real process by its exit code, output, files and umask.
 */
#include "app/windowarguments.h"

#include "buildinfo.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The command line of the phcal window: which arguments it takes and what it leaves.
class TstWindowArguments : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its table by name alone, NAME with NAME_data, so a table need not
    // stand next to its test. Renaming one without the other leaves the test without rows.
    void portMappings_data();
    void portMappings();
    void language_data();
    void language();
    void windowsToOpen_data();
    void windowsToOpen();
    void immediateAnswer_data();
    void networkMappings_data();
    void networkMappings();
    void immediateAnswer();
    void answeredByTheProgram_data();
    void answeredByTheProgram();
    void ownFilesUnderUmask000();
};

// Unmapped ports have a default device numbered one lower, COM4 giving /dev/ttyS3. Refused rows
// expect that default, which shows that a bad mapping changed nothing.
void TstWindowArguments::portMappings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("left"); // what the caller gets back
    QTest::addColumn<bool>("error");
    // The port to look up afterwards. It is the one in the mapping, except in the COM0 row, which
    // looks at COM1.
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device"); // what the port names afterwards

    QTest::newRow("none") << QStringList{} << QStringList{} << false << 4 << "/dev/ttyS3";
    QTest::newRow("two words") << QStringList{"--port", "COM4=/dev/ttyUSB0", "-x"}
                               << QStringList{"-x"} << false << 4 << "/dev/ttyUSB0";
    // The value itself holds an equals sign, so only the first one separates the option from it:
    // the value here is COM4=/dev/ttyUSB1.
    QTest::newRow("one word") << QStringList{"--port=COM4=/dev/ttyUSB1"} << QStringList{} << false
                              << 4 << "/dev/ttyUSB1";
    QTest::newRow("repeated, last wins")
        << QStringList{"--port", "COM4=/dev/a", "--port", "COM4=/dev/b"} << QStringList{} << false
        << 4 << "/dev/b";
    QTest::newRow("last of the list, lower case") << QStringList{"--port", "com16=/dev/ttyACM1"}
                                                  << QStringList{} << false << 16 << "/dev/ttyACM1";
    QTest::newRow("first of the list")
        << QStringList{"--port=COM1=/dev/ttyUSB2"} << QStringList{} << false << 1 << "/dev/ttyUSB2";
    // The window lists COM1 to COM16, as phcal-cli's --port accepts them.
    QTest::newRow("beyond the list")
        << QStringList{"--port", "COM17=/dev/a"} << QStringList{"--port", "COM17=/dev/a"} << true
        << 17 << "/dev/ttyS16";
    // The limit of 16 applies to what a mapping may name, not to the lookup: port 255 still
    // answers with its default, /dev/ttyS254.
    QTest::newRow("far beyond the list")
        << QStringList{"--port=COM255=/dev/a"} << QStringList{"--port=COM255=/dev/a"} << true << 255
        << "/dev/ttyS254";
    QTest::newRow("COM0") << QStringList{"--port", "COM0=/dev/a"}
                          << QStringList{"--port", "COM0=/dev/a"} << true << 1 << "/dev/ttyS0";
    // COM04 is refused rather than read as COM4, so port 4 keeps its default.
    QTest::newRow("leading zero") << QStringList{"--port", "COM04=/dev/a"}
                                  << QStringList{"--port", "COM04=/dev/a"} << true << 4
                                  << "/dev/ttyS3";
    QTest::newRow("malformed") << QStringList{"--port", "COMX=/dev/a"}
                               << QStringList{"--port", "COMX=/dev/a"} << true << 4 << "/dev/ttyS3";
    QTest::newRow("no device") << QStringList{"--port", "COM4="} << QStringList{"--port", "COM4="}
                               << true << 4 << "/dev/ttyS3";
    // Without an equals sign there is no error text and both words stay for the caller, unlike
    // "COM4=" above, which is refused for its empty device.
    QTest::newRow("no mapping") << QStringList{"--port", "COM4"} << QStringList{"--port", "COM4"}
                                << false << 4 << "/dev/ttyS3";
    QTest::newRow("no value") << QStringList{"--port"} << QStringList{"--port"} << false << 4
                              << "/dev/ttyS3";
}

void TstWindowArguments::portMappings()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, left);
    QFETCH(bool, error);
    QFETCH(int, port);
    QFETCH(QString, device);
    PortNames names;
    // Changes both args and names, so the checks below look at what the call left in them.
    const QString why = takePortMappings(args, names);
    QCOMPARE(!why.isEmpty(), error);
    if (error)
        QVERIFY2(why.contains(QLatin1String("COMn=")) &&
                     why.contains(QLatin1String("COM1 to COM16")),
                 qPrintable(why));
    QCOMPARE(args, left);
    // Looked up after a refusal as well: the port must then still have its default device.
    QCOMPARE(names.device(port), device);
}

void TstWindowArguments::networkMappings_data()
{
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<QString>("error"); // a part of the error text; empty: taken
    QTest::newRow("device server") << "COM3=rtu+tcp://127.0.0.1:4001" << QString();
    // A tcp address may omit its port, whereas rtu+tcp without one is refused below.
    QTest::newRow("gateway") << "COM3=tcp://127.0.0.1" << QString();
    QTest::newRow("gateway without host") << "COM3=tcp://"
                                          << "\"tcp://\" names no host";
    QTest::newRow("device server without port") << "COM3=rtu+tcp://127.0.0.1"
                                                << "names no port";
    QTest::newRow("other scheme") << "COM3=udp://127.0.0.1:502"
                                  << "no network device";
}

void TstWindowArguments::networkMappings()
{
    QFETCH(QString, mapping);
    QFETCH(QString, error);
    QStringList args{"--port", mapping};
    PortNames names;
    const QString why = takePortMappings(args, names);
    if (error.isEmpty()) {
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(names.device(3), mapping.mid(5));
        return;
    }
    // The mapping and what is wrong with it, with the forms to write.
    QVERIFY2(why.contains(mapping) && why.contains(error) && why.contains("tcp://HOST[:PORT]"),
             qPrintable(why));
    // A refused address leaves COM3 at its default, one number lower.
    QCOMPARE(names.device(3), QStringLiteral("/dev/ttyS2"));
}

void TstWindowArguments::language_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("error");    // a part of the error text; empty: none
    QTest::addColumn<QString>("language"); // its code; empty: none given

    // Another option's words pass through untouched, so the parsers can work on the same list one
    // after another.
    QTest::newRow("none") << QStringList{"--port", "COM4=/dev/a"}
                          << QStringList{"--port", "COM4=/dev/a"} << QString() << QString();
    QTest::newRow("two words") << QStringList{"--lang", "en", "-x"} << QStringList{"-x"}
                               << QString() << "en";
    QTest::newRow("one word") << QStringList{"--lang=zh"} << QStringList{} << QString() << "zh";
    QTest::newRow("last wins") << QStringList{"--lang", "zh", "--lang=en"} << QStringList{}
                               << QString() << "en";
    QTest::newRow("another language") << QStringList{"--lang", "fr"} << QStringList{"--lang", "fr"}
                                      << "\"fr\" (expected zh or en)" << QString();
    // Codes must match exactly: zh_CN is refused although it begins with zh.
    QTest::newRow("a locale name") << QStringList{"--lang=zh_CN"} << QStringList{"--lang=zh_CN"}
                                   << "expected zh or en" << QString();
    QTest::newRow("empty") << QStringList{"--lang="} << QStringList{"--lang="}
                           << "expected zh or en" << QString();
    // A lone --lang is an error here, whereas a lone --port is left without one by
    // takePortMappings.
    QTest::newRow("no value") << QStringList{"--lang"} << QStringList{"--lang"} << "needs a value"
                              << QString();
}

void TstWindowArguments::language()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, left);
    QFETCH(QString, error);
    QFETCH(QString, language);
    // Starts empty, so that "no language given" stays distinct from either language. It must still
    // be empty after a refusal.
    std::optional<Language> chosen;
    const QString why = takeLanguage(args, chosen);
    if (error.isEmpty())
        QCOMPARE(why, QString());
    else
        QVERIFY2(why.contains(error), qPrintable(why));
    QCOMPARE(args, left);
    QCOMPARE(chosen ? InterfaceLanguage::code(*chosen) : QString(), language);
}

void TstWindowArguments::windowsToOpen_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<bool>("error");
    QTest::newRow("none") << QStringList{"-x"} << QStringList{"-x"} << QStringList{} << false;
    QTest::newRow("a list") << QStringList{"--open", "frmTraffic,frmTrend"} << QStringList{}
                            << QStringList{"frmTraffic", "frmTrend"} << false;
    // Names add up over repeated options instead of the last one winning: frmScan, then frmWatch.
    // The --lang pair between them stays in the list.
    QTest::newRow("repeated, in order")
        << QStringList{"--open=frmScan", "--lang", "en", "--open", "frmWatch"}
        << QStringList{"--lang", "en"} << QStringList{"frmScan", "frmWatch"} << false;
    QTest::newRow("no value") << QStringList{"--open"} << QStringList{"--open"} << QStringList{}
                              << true;
}

void TstWindowArguments::windowsToOpen()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, left);
    QFETCH(QStringList, windows);
    QFETCH(bool, error);
    QStringList taken;
    // The call inside this comparison fills taken and shortens args, so it has to come before the
    // two checks below.
    QCOMPARE(!takeWindowsToOpen(args, taken).isEmpty(), error);
    QCOMPARE(args, left);
    QCOMPARE(taken, windows);
}

void TstWindowArguments::immediateAnswer_data()
{
    QTest::addColumn<QStringList>("args");
    // The enum is carried as an int, which Qt Test can store and print by itself.
    QTest::addColumn<int>("answer");
    QTest::newRow("nothing") << QStringList{} << int(WindowAnswer::None);
    QTest::newRow("a mapping") << QStringList{"--port", "COM4=/dev/ttyUSB0"}
                               << int(WindowAnswer::None);
    QTest::newRow("help") << QStringList{"--help"} << int(WindowAnswer::Help);
    QTest::newRow("short help") << QStringList{"-h"} << int(WindowAnswer::Help);
    QTest::newRow("version") << QStringList{"--version"} << int(WindowAnswer::Version);
    // The request for the version wins over a malformed mapping and an unknown option, even when
    // they come first.
    QTest::newRow("version beside an error")
        << QStringList{"--port", "COMX=/dev/a", "--bogus", "--version"}
        << int(WindowAnswer::Version);
    QTest::newRow("help first") << QStringList{"-h", "--version"} << int(WindowAnswer::Help);
    QTest::newRow("version first")
        << QStringList{"--version", "--help"} << int(WindowAnswer::Version);
    // Only the bare word counts; with a value attached it is no request for the version.
    QTest::newRow("version with a value") << QStringList{"--version=1"} << int(WindowAnswer::None);
}

void TstWindowArguments::immediateAnswer()
{
    QFETCH(QStringList, args);
    QFETCH(int, answer);
    // The leading colons are needed: inside the class the plain name means this test method, which
    // takes no arguments and hides the function under test.
    QCOMPARE(int(::immediateAnswer(args)), answer);
}

void TstWindowArguments::answeredByTheProgram_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a pattern for the whole of stdout
    QTest::addColumn<QString>("err"); // after whatever Qt says of its platform
    // Escaped because the dots of a version would otherwise match any character: 1.2.3 would also
    // accept 1x2x3.
    const QString version = QRegularExpression::escape(QStringLiteral("phcal " PHCAL_VERSION));
    QTest::newRow("version") << QStringList{"--version"} << 0 << "\\A" + version + "\\n\\z"
                             << QString();
    QTest::newRow("help lists every option")
        << QStringList{"--help"} << 0
        << "^usage: phcal .*\\n  --port COMn=DEVICE .*\\n  --lang zh\\|en .*\\n  --version .*\\n"
           "  --help, -h .*\\n"
        << QString();
    // A refusal exits with 2 and leaves stdout empty; the message and the usage go to stderr. The
    // leading group lets the message start on a later line, after any platform messages.
    QTest::newRow("unknown argument")
        << QStringList{"--bogus"} << 2 << "\\A\\z"
        << "(^|\\n)phcal: unknown argument \"--bogus\"\\nusage: phcal .*--version";
    QTest::newRow("language not offered")
        << QStringList{"--lang", "fr"} << 2 << "\\A\\z"
        << "(^|\\n)phcal: invalid language \"fr\" \\(expected zh or en\\)\\nusage: phcal ";
    QTest::newRow("port beyond the list")
        << QStringList{"--port", "COM17=/dev/null"} << 2 << "\\A\\z"
        << "(^|\\n)phcal: invalid port mapping \"COM17=/dev/null\" .*COM1 to COM16";
}

void TstWindowArguments::answeredByTheProgram()
{
    // The window's executable as a whole; none of these opens a window.
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // The version has a number: the build filled in the header.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                .match(QStringLiteral(PHCAL_VERSION))
                .hasMatch());
    QProcess p;
    p.start(QStringLiteral(PHCAL_APP), args);
    // Fails if the program cannot start or is still running after 30 seconds, as it would be if it
    // had opened a window.
    QVERIFY(p.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    // Dots also match line breaks, so one pattern can span several lines. The match may begin
    // anywhere in the text, so a pattern for the whole output needs its own anchors.
    const auto matches = [](const QString &pattern, const QString &text) {
        return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
            .match(text)
            .hasMatch();
    };
    QVERIFY2(matches(out, stdoutText), qPrintable(stdoutText));
    // An empty pattern means stderr is not checked, not that it must be empty.
    if (!err.isEmpty())
        QVERIFY2(matches(err, stderrText), qPrintable(stderrText));
}

void TstWindowArguments::ownFilesUnderUmask000()
{
    // The window started as a service may be, under umask 000: its configuration folder and
    // the file of its window settings are its user's alone, and whatever it writes later (a
    // certificate, a data log) no one else may write.
    QTemporaryDir dir;
    // QTemporaryDir creates a folder for its owner alone. Opened to others here, it no longer
    // shields what lies below, so only the modes set by the program count.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    // Not created here: the program has to make this folder itself, or its mode would say nothing
    // about the program.
    const QString config = dir.filePath(QStringLiteral("config"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables keep the program away from the settings and data of whoever runs the test,
    // and the offscreen platform needs no display.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // Runs in the child between fork and exec, so the test's own umask stays as it is. It must be
    // set before start, and only async-signal-safe calls such as umask belong in it.
    p.setChildProcessModifier([] { ::umask(0); });
    p.start(QStringLiteral(PHCAL_APP), QStringList{});
    QVERIFY(p.waitForStarted());
    const QString settings = config + QStringLiteral("/phcal/phcal.conf");
    // The program keeps running with its window open, so the test polls for the file instead of
    // waiting for an exit.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 30000);
    // The mask drops the file type and keeps the permission bits: a folder's 040700 becomes 0700.
    // A failed stat gives -1, which equals no mode.
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QCOMPARE(modeOf(config), 0700);
    QCOMPARE(modeOf(config + QStringLiteral("/phcal")), 0700);
    // With umask 000 in force, an ordinary creation mode of 0666 would remain as it is, so 0600
    // has to come from the program.
    QCOMPARE(modeOf(settings), 0600);
    // Has to be read before the kill below, since the entry disappears with the process.
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QString lines = QString::fromLatin1(status.readAll());
    // The program has replaced the 000 it was started with. Under 0022 a file created with 0666
    // becomes 0644, readable by others but not writable.
    QVERIFY2(lines.contains(QLatin1String("\nUmask:\t0022\n")), qPrintable(lines));
    // Nothing closes the window, so the process is killed, and its end awaited before the
    // temporary folder is removed.
    p.kill();
    QVERIFY(p.waitForFinished());
}

// The test itself needs no GUI application; the window lives in the child process.
QTEST_GUILESS_MAIN(TstWindowArguments)
#include "tst_windowarguments.moc"
