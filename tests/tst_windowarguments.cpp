#include "app/windowarguments.h"

#include <QTest>

// The command line of the phcal window: which arguments it takes and what it leaves.
class TstWindowArguments : public QObject {
    Q_OBJECT
private slots:
    void portMappings_data();
    void portMappings();
};

void TstWindowArguments::portMappings_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("left"); // what the caller gets back
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device"); // what the port names afterwards

    QTest::newRow("none") << QStringList{} << QStringList{} << false << 4 << "/dev/ttyS3";
    QTest::newRow("two words") << QStringList{"--port", "COM4=/dev/ttyUSB0", "-x"}
                               << QStringList{"-x"} << false << 4 << "/dev/ttyUSB0";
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
    QTest::newRow("far beyond the list")
        << QStringList{"--port=COM255=/dev/a"} << QStringList{"--port=COM255=/dev/a"} << true << 255
        << "/dev/ttyS254";
    QTest::newRow("COM0") << QStringList{"--port", "COM0=/dev/a"}
                          << QStringList{"--port", "COM0=/dev/a"} << true << 1 << "/dev/ttyS0";
    QTest::newRow("leading zero") << QStringList{"--port", "COM04=/dev/a"}
                                  << QStringList{"--port", "COM04=/dev/a"} << true << 4
                                  << "/dev/ttyS3";
    QTest::newRow("malformed") << QStringList{"--port", "COMX=/dev/a"}
                               << QStringList{"--port", "COMX=/dev/a"} << true << 4 << "/dev/ttyS3";
    QTest::newRow("no device") << QStringList{"--port", "COM4="} << QStringList{"--port", "COM4="}
                               << true << 4 << "/dev/ttyS3";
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
    const QString why = takePortMappings(args, names);
    QCOMPARE(!why.isEmpty(), error);
    if (error)
        QVERIFY2(why.contains(QLatin1String("COMn=")) &&
                     why.contains(QLatin1String("COM1 to COM16")),
                 qPrintable(why));
    QCOMPARE(args, left);
    QCOMPARE(names.device(port), device);
}

QTEST_GUILESS_MAIN(TstWindowArguments)
#include "tst_windowarguments.moc"
