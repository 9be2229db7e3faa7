// The window on a COM port mapped to a network device: its entry and the rate box say what the
// port is, and polling runs as on a serial line, across a reconnect too. Offscreen, loopback.
#include "app/bus/scanwindow.h"
#include "app/form/mainwindow.h"
#include "app/messageseam.h"
#include "features/bus/sensorbus.h"
#include "fixtures/simprocess.h"
#include "translations/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// Opens a real MainWindow on COM4, mapped to one of the simulator's two listeners, and works its
// controls by name as a user would. Each test gets its window from open, acts on it, and then
// checks labels, boxes, tooltips or the scan table. The simulator and the settings directory serve
// all the slots, so polls sets the pH back, and cleanup sets the language back after each run.
class TstNetWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void polls_data();
    void polls();
    void tooltipsSayWhatThePortIs();
    void scanNamesNoRate_data();
    void scanNamesNoRate();
    void cleanup();

private:
    // The connections the simulator closed mid-reply so far.
    int closes()
    {
        // The answer is cut at " close " and then at the next space: "... close 2 ..." gives 2.
        // The count runs on across rows, so a caller compares two readings.
        m_sim.command("stats");
        return m_sim.lastAnswer().section(QStringLiteral(" close "), 1).section(' ', 0, 0).toInt();
    }
    // A window on comm.set "4,19200", COM4 mapped to device.
    std::unique_ptr<MainWindow> open(const QString &device);
    // Controls are found by name, members of an array with their index, as in "txtValue(0)". A
    // control of another type gives null.
    template <typename T> T *as(MainWindow &w, const char *name)
    {
        return qobject_cast<T *>(w.control(QString::fromUtf8(name)));
    }

    QTemporaryDir m_dir;
    SimProcess m_sim;
};

void TstNetWindow::initTestCase()
{
    QVERIFY(m_sim.start(
        {"--noise", "0", "--listen", "tcp://127.0.0.1:0", "--listen", "rtu+tcp://127.0.0.1:0"}));
}

// Returns null when the settings file can't be written, so callers check the window first. The
// file is written anew for each window.
std::unique_ptr<MainWindow> TstNetWindow::open(const QString &device)
{
    const QString path = m_dir.filePath(QStringLiteral("comm.set"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("4,19200\r\n") < 0)
        return nullptr;
    // Closed before the window is made, so that what it loads is on disk.
    f.close();
    PortNames names;
    // The same 4 as the port number in comm.set, so loading the settings leads to the network
    // device.
    names.setDevice(4, device);
    auto w = std::make_unique<MainWindow>(SettingsFile(path), names);
    // Set before load, so that a message raised while the port opens can't hold up the test
    // waiting for a click.
    w->fields().setMessageShower([](const QtWindowFields::Message &) {});
    w->show();
    w->load();
    return w;
}

void TstNetWindow::polls_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("device server") << "rtu+tcp";
    QTest::newRow("gateway") << "tcp";
}

void TstNetWindow::polls()
{
    QFETCH(QString, scheme);
    const QString device =
        QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_sim.listeningPort(scheme));
    const auto w = open(device);
    QVERIFY(w);
    QVERIFY(w->controller().MSComm1().portOpen());
    as<QLineEdit>(*w, "txtTimerSet")->setText("50");
    as<QPushButton>(*w, "cmdOneM")->click();
    auto *counter = as<QLabel>(*w, "lblCounter");
    auto *ph = as<QLineEdit>(*w, "txtValue(0)");
    // Three counts show that polling repeats and did not stop after one reading.
    QTRY_VERIFY_WITH_TIMEOUT(counter->text().toInt() >= 3, 10000);
    QCOMPARE(ph->text(), QStringLiteral("7.00"));
    // The device closes the connection in the middle of a reply: polling goes on, reconnected.
    const int closed = closes();
    // A new pH makes a reading after the reconnect distinguishable from the old 7.00 still in the
    // box.
    QVERIFY(m_sim.command("ph 6.50"));
    QVERIFY(m_sim.command("fault close-count 1"));
    const int before = counter->text().toInt();
    QTRY_VERIFY_WITH_TIMEOUT(counter->text().toInt() >= before + 4, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ph->text(), QStringLiteral("6.50"), 10000);
    QVERIFY(w->controller().MSComm1().portOpen());
    // Polling stops before the pH is set back for the next row.
    as<QPushButton>(*w, "cmdStopOnce")->click();
    QVERIFY(m_sim.command("ph 7.00"));
    // Exactly one more close: the fault was played once, and the polling after it ran without
    // another.
    QCOMPARE(closes(), closed + 1);
}

void TstNetWindow::tooltipsSayWhatThePortIs()
{
    const quint16 port = m_sim.listeningPort("tcp");
    const QString device = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    const auto w = open(device);
    QVERIFY(w);
    auto *ports = as<QComboBox>(*w, "Combo1");
    // The list starts at COM1 with index 0, so COM4 is 3 and COM3 is 2.
    const QString entry = ports->itemData(3, Qt::ToolTipRole).toString();
    QVERIFY2(entry.contains(device) && entry.contains(QStringLiteral("Modbus TCP 网关")),
             qPrintable(entry));
    // COM3 is not mapped: its device path, as ever.
    QCOMPARE(ports->itemData(2, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS2"));
    // The rate is the device server's: the box says so, and no mark calls its rate unused.
    auto *rates = as<QComboBox>(*w, "Combo2");
    QVERIFY2(rates->toolTip().contains(device) &&
                 rates->toolTip().contains(QStringLiteral("由串口服务器或网关设定")),
             qPrintable(rates->toolTip()));
    // A rate is picked by hand, and even then the mark must stay hidden.
    rates->setCurrentIndex(0);
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lblRateMark"))->isVisible());
}

// Qt Test runs this after every row, failed ones too. The tooltip test compares Chinese text, so
// an English row must not leave its language behind.
void TstNetWindow::cleanup()
{
    InterfaceLanguage::apply(Language::Chinese);
}

// Each scheme runs in both languages. The rate column of the result must hold a phrase, not a
// number, since the device sets the rate.
void TstNetWindow::scanNamesNoRate_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("rate"); // the rate column of the sensor found
    QTest::addColumn<QString>("done"); // the status at the end
    for (const char *scheme : {"rtu+tcp", "tcp"}) {
        QTest::newRow((QByteArray(scheme) + ", Chinese").constData())
            << scheme << int(Language::Chinese) << "由串口服务器或网关设定"
            << "扫描完成：找到 1 个传感器。";
        QTest::newRow((QByteArray(scheme) + ", English").constData())
            << scheme << int(Language::English) << "set by the device server or gateway"
            << "Scan done: 1 sensor found.";
    }
}

void TstNetWindow::scanNamesNoRate()
{
    QFETCH(QString, scheme);
    QFETCH(int, language);
    QFETCH(QString, rate);
    QFETCH(QString, done);
    // The language is applied before the window is made, so its texts are built in it.
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    // Questions get a default answer at once, so no dialog can stall the scan. The handler is
    // global and is taken off again at the end.
    Seam::setHandler([](QWidget *, const Seam::Asked &) { return Seam::Answer{}; });
    const QString device =
        QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(m_sim.listeningPort(scheme));
    const auto w = open(device);
    QVERIFY(w);
    QWidget *scan = w->menu().open(QStringLiteral("frmScan"));
    QVERIFY(scan);
    // No rate to choose behind a device server: the choices are off.
    for (QCheckBox *box : scan->findChildren<QCheckBox *>())
        if (box->objectName().startsWith(QLatin1String("chkBaud")))
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
    // Addresses 1 to 3 are scanned and only 1 has a sensor, so two of them stay silent.
    scan->findChild<QSpinBox *>(QStringLiteral("txtFrom"))->setValue(1);
    scan->findChild<QSpinBox *>(QStringLiteral("txtTo"))->setValue(3);
    SensorBus &bus = qobject_cast<ScanWindow *>(scan)->bus();
    // The spy is in place before the click, so the signal can't be missed.
    QSignalSpy finished(&bus.scan(), &BusScan::finished);
    scan->findChild<QPushButton *>(QStringLiteral("cmdScan"))->click();
    QVERIFY(finished.wait(20000));
    auto *table = scan->findChild<QTableWidget *>(QStringLiteral("lstScan"));
    // One row for one sensor: it is not listed again for other rates.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), rate);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("1"));
    // Only the start is compared, so more text may follow the sentence.
    QVERIFY2(scan->findChild<QLabel *>(QStringLiteral("lblScan"))->text().startsWith(done),
             qPrintable(scan->findChild<QLabel *>(QStringLiteral("lblScan"))->text()));
    Seam::setHandler({});
}

// Widgets need a full QApplication, unlike the socket tests.
QTEST_MAIN(TstNetWindow)
#include "tst_netwindow.moc"
