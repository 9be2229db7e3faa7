// The scan and watch windows on the main window, against the simulator: a sensor at 9600 baud
// found from the window and "used" (the window's rate and address follow, as its own 保存设置
// would set them), two sensors on one bus found, watched and recorded as two series, and the
// watch as fast as the line allows.
#include "app/bus/scanwindow.h"
#include "app/bus/watchwindow.h"
#include "app/form/mainwindow.h"
#include "app/messageseam.h"
#include "features/bus/sensorbus.h"
#include "features/trend/trendrecorder.h"
#include "fixtures/simprocess.h"
#include "translations/language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The main window on COM4 at 19200 (its comm.set), COM4 being the simulator's line.
struct WindowRig {
    QTemporaryDir dir;
    SimProcess sim;
    PortNames names;
    std::unique_ptr<MainWindow> window;
    QStringList messages; // the main window's boxes and those of the new windows

    bool open(const QStringList &simOptions)
    {
        if (!sim.start(simOptions))
            return false;
        const QString path = dir.filePath(QStringLiteral("comm.set"));
        if (!SettingsFile(path).write(CommSettings{4, 19200}).ok())
            return false;
        names.setDevice(4, sim.devicePath());
        window = std::make_unique<MainWindow>(SettingsFile(path), names);
        window->fields().setMessageShower([this](const Message &m) { messages << m.text; });
        Seam::setHandler([this](QWidget *, const Seam::Asked &a) {
            messages << a.message.text;
            return Seam::Answer{};
        });
        window->show();
        window->load();
        return window->controller().MSComm1().portOpen();
    }
    ~WindowRig() { Seam::setHandler({}); }

    QWidget *open(const char *windowName)
    {
        return window->menu().open(QString::fromLatin1(windowName));
    }
    template <typename T> T *find(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    bool click(QWidget *w, const char *button)
    {
        auto *b = find<QAbstractButton>(w, button);
        if (!b || !b->isEnabled())
            return false;
        b->click();
        return true;
    }
};

QStringList rows(const QTableWidget *table, int columns)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

} // namespace

class TstScanWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void scanThenUse();
    void twoSensorsScannedAndWatched();
    void watchAddsAnAddressAtItsRate_data();
    void watchAddsAnAddressAtItsRate();
    void watchAsFastAsTheLineAllows();
    void lateRepliesAskForALongerAllowance_data();
    void lateRepliesAskForALongerAllowance();
    void watchHealth_data();
    void watchHealth();
    void lineSettings();
};

void TstScanWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

void TstScanWindow::scanThenUse()
{
    WindowRig rig;
    QVERIFY(rig.open({"--baud", "9600", "--address", "17", "--noise", "0"}));
    QWidget *scan = rig.open("frmScan");
    QVERIFY(scan);
    QCOMPARE(scan->objectName(), QStringLiteral("frmScan"));
    auto *table = rig.find<QTableWidget>(scan, "lstScan");
    QVERIFY(table);
    SensorBus &bus = qobject_cast<ScanWindow *>(scan)->bus();
    QSignalSpy finished(&bus.scan(), &BusScan::finished);

    // Enter in the scan's boxes starts it.
    QTest::keyClick(rig.find<QSpinBox>(scan, "txtFrom"), Qt::Key_Return);
    QVERIFY(finished.wait(30000));

    QCOMPARE(rows(table, 4), QStringList{"9600 17 7.00 25.00"});
    QVERIFY(!table->item(0, 4)->text().isEmpty()); // the reply time
    QCOMPARE(rig.find<QWidget>(scan, "prgScan")->property("value").toInt(), 1000);
    QCOMPARE(rig.messages, QStringList());
    // Every reply in its wait: no hint under the scan's end.
    QVERIFY(!rig.find<QLabel>(scan, "lblScan")->text().contains(QLatin1Char('\n')));
    CommPort &port = rig.window->controller().MSComm1();
    QCOMPARE(port.baudRate(), 19200);

    // Use: the window's rate and address, applied and kept as its 保存设置 does.
    QVERIFY(rig.click(scan, "cmdUse"));
    QCOMPARE(rig.window->fields().text("Combo2"), QStringLiteral("9600"));
    QCOMPARE(rig.window->fields().text("txtStationID"), QStringLiteral("17"));
    QCOMPARE(port.baudRate(), 9600);
    QVERIFY(port.portOpen());
    QCOMPARE(rig.messages.size(), 1); // the window's own "settings saved"
    QCOMPARE(SettingsFile(rig.dir.filePath(QStringLiteral("comm.set"))).read().values.CommRate,
             qint16(9600));
    // The main window now reads the sensor it was pointed at.
    QVERIFY(rig.window->controller().click("comDoOnce"));
    QVERIFY(QTest::qWaitFor(
        [&] { return rig.window->fields().text(Control("txtValue", 0)) == "7.00"; }, 5000));
}

void TstScanWindow::twoSensorsScannedAndWatched()
{
    WindowRig rig;
    QVERIFY(rig.open({"--baud", "9600", "--address", "3,17", "--collide", "--noise", "0"}));
    Controller &c = rig.window->controller();
    TrendRecorder trend;
    trend.listen(c.transport());
    trend.setLine([&c] { return SensorNames::lineOf(c.MSComm1()); });
    QWidget *scan = rig.open("frmScan");
    auto *table = rig.find<QTableWidget>(scan, "lstScan");
    SensorBus &bus = qobject_cast<ScanWindow *>(scan)->bus();
    QSignalSpy finished(&bus.scan(), &BusScan::finished);

    QVERIFY(rig.click(scan, "cmdScan"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(rows(table, 4), (QStringList{"9600 3 7.00 25.00", "9600 17 7.00 25.00"}));

    // The first find is chosen for 使用, but the operator chose none: 监视 takes them all.
    auto *watchButton = rig.find<QAbstractButton>(scan, "cmdWatch");
    QCOMPARE(watchButton->text(), QStringLiteral("全部监视（2 个）"));
    table->selectRow(1);
    QCOMPARE(watchButton->text(), QStringLiteral("监视选中的 1 个"));
    table->clearSelection();
    QCOMPARE(watchButton->text(), QStringLiteral("全部监视（2 个）"));
    QVERIFY(rig.click(scan, "cmdWatch"));
    QWidget *watchWindow = rig.window->menu().window(QStringLiteral("frmWatch"));
    QVERIFY(watchWindow && watchWindow->isVisible());
    auto *watched = rig.find<QTableWidget>(watchWindow, "lstWatch");
    QVERIFY(watched);
    const Watch &watch = bus.watch();
    QVERIFY(watch.running());
    // Both read, each a series of its own in the trend.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return watch.sensors().size() == 2 && watch.sensors()[0].replies > 0 &&
                   watch.sensors()[1].replies > 0;
        },
        10000));
    // Read at their own rate, 9600, on the window's port at 19200: each with its line.
    QCOMPARE(trend.sensors(), (QList<SensorId>{{{4, 9600}, 3}, {{4, 9600}, 17}}));
    QStringList shown = rows(watched, 6);
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown[0].startsWith("COM4 9600 3 ") && shown[0].endsWith("7.00 25.00"),
             qPrintable(shown[0]));
    QVERIFY2(shown[1].startsWith("COM4 9600 17 ") && shown[1].endsWith("7.00 25.00"),
             qPrintable(shown[1]));
    const QString state = rig.find<QWidget>(watchWindow, "lblWatch")->property("text").toString();
    QVERIFY2(state.contains(QStringLiteral("监视中")), qPrintable(state));

    QVERIFY(rig.click(watchWindow, "cmdStop"));
    QVERIFY(!watch.running());
    QCOMPARE(rig.messages, QStringList());
}

void TstScanWindow::watchAddsAnAddressAtItsRate_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << int(Language::Chinese);
    QTest::newRow("English") << int(Language::English);
}

void TstScanWindow::watchAddsAnAddressAtItsRate()
{
    QFETCH(int, language);
    InterfaceLanguage::apply(Language(language));
    WindowRig rig;
    QVERIFY(rig.open({"--baud", "9600", "--address", "9", "--noise", "0"}));
    QWidget *w = rig.open("frmWatch");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The rate chosen beside the address, not the window's 19200: the sensor answers.
    auto *baud = rig.find<QComboBox>(w, "lstBaud");
    QCOMPARE(baud->currentText(), QStringLiteral("19200"));
    baud->setCurrentIndex(baud->findText(QStringLiteral("9600")));
    auto *address = rig.find<QSpinBox>(w, "txtAddress");
    address->setValue(9);
    // Enter in the address adds it, as 添加 does.
    QTest::keyClick(address, Qt::Key_Return);
    QTRY_COMPARE(qobject_cast<WatchWindow *>(w)->bus().watch().sensors().size(), 1);
    QVERIFY(rig.click(w, "cmdStart"));
    const Watch &watch = qobject_cast<WatchWindow *>(w)->bus().watch();
    QVERIFY(QTest::qWaitFor(
        [&] { return !watch.sensors().isEmpty() && watch.sensors().first().replies > 0; }, 10000));
    auto *table = rig.find<QTableWidget>(w, "lstWatch");
    QTRY_VERIFY(rows(table, 3) == QStringList{"COM4 9600 9"});
    QCOMPARE(table->item(0, 4)->toolTip(), QString());
    // The sensor falls silent: its last values stay, marked as stale.
    QVERIFY(rig.sim.command("silent on"));
    const quint64 failures = watch.sensors().first().failures;
    QVERIFY(QTest::qWaitFor([&] { return watch.sensors().first().failures > failures; }, 10000));
    QTRY_VERIFY(table->item(0, 4)->toolTip().startsWith(QStringLiteral("读数已过时")) ||
                table->item(0, 4)->toolTip().startsWith(QStringLiteral("The reading")));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("7.00"));
    QVERIFY(!table->item(0, 4)->icon().isNull());
    QVERIFY(rig.click(w, "cmdStop"));

    // Every heading shows whole.
    QHeaderView *header = table->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        const QString text = table->horizontalHeaderItem(c)->text();
        QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(text),
                 qPrintable(text));
    }
    QVERIFY(header->length() <= table->viewport()->width() + 1);
    InterfaceLanguage::apply(Language::Chinese);
}

void TstScanWindow::watchAsFastAsTheLineAllows()
{
    // Ticked, the period box is set aside and the watch reads as fast as the line allows; the
    // choice is kept for the next time; unticked, the period in the box holds again.
    QSettings().remove(QStringLiteral("watch/asFastAsTheLineAllows"));
    for (bool asFast : {true, false}) {
        WindowRig rig;
        QVERIFY(rig.open({"--baud", "19200", "--address", "1", "--noise", "0"}));
        QWidget *w = rig.open("frmWatch");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *box = rig.find<QCheckBox>(w, "chkAsFast");
        auto *period = rig.find<QSpinBox>(w, "txtPeriod");
        const Watch &watch = qobject_cast<WatchWindow *>(w)->bus().watch();
        // Remembered from the last round of this loop: unticked the first time.
        QCOMPARE(box->isChecked(), !asFast);
        box->setChecked(asFast);
        QCOMPARE(period->isEnabled(), !asFast);
        QCOMPARE(watch.period(), asFast ? Watch::kAsFastAsTheLineAllows
                                        : std::chrono::milliseconds(period->value()));
        QVERIFY(rig.click(w, "cmdAdd"));
        QVERIFY(rig.click(w, "cmdStart"));
        QVERIFY(QTest::qWaitFor([&] { return watch.sensors().first().replies > 0; }, 10000));
        const QString state = rig.find<QLabel>(w, "lblWatch")->text();
        QVERIFY2(state.contains(QStringLiteral("线路允许的最快速度")) == asFast, qPrintable(state));
        QVERIFY(rig.click(w, "cmdStop"));
    }
}

void TstScanWindow::lateRepliesAskForALongerAllowance_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("end");  // the status of a scan that found nothing
    QTest::addColumn<QString>("hint"); // the line under it: late replies, sensors heard once
    QTest::newRow("Chinese") << int(Language::Chinese) << "扫描完成：没有传感器应答。"
                             << "有应答在等待结束后才到（%1 个迟到，%2 "
                                "个传感器只应答了一次）：请加大应答余量（现为 60 ms）后重新扫描。";
    QTest::newRow("English") << int(Language::English) << "Scan done: no sensor answered."
                             << "Replies came after their wait (%1 late, %2 sensors heard once "
                                "and not again): give a longer reply allowance (now 60 ms) and "
                                "scan again.";
}

void TstScanWindow::lateRepliesAskForALongerAllowance()
{
    // The sensor answers at 9600 baud, 100 ms after each request: after the wait of the
    // address read at 9600 (some 75 ms with an allowance of 60 ms), in that of the next probe.
    QFETCH(int, language);
    QFETCH(QString, end);
    QFETCH(QString, hint);
    InterfaceLanguage::apply(Language(language));
    WindowRig rig;
    QVERIFY(rig.open({"--baud", "9600", "--noise", "0"}));
    QVERIFY(rig.sim.command("fault delay-ms 100") && rig.sim.command("fault delay 1"));
    QWidget *scan = rig.open("frmScan");
    QVERIFY(scan);
    for (const int baud : {4800, 9600, 14400, 19200})
        rig.find<QCheckBox>(scan, qPrintable(QStringLiteral("chkBaud%1").arg(baud)))
            ->setChecked(baud == 9600 || baud == 14400);
    rig.find<QSpinBox>(scan, "txtTo")->setValue(3);
    rig.find<QSpinBox>(scan, "txtAllowance")->setValue(60);
    const BusScan &busScan = qobject_cast<ScanWindow *>(scan)->bus().scan();
    QSignalSpy finished(&busScan, &BusScan::finished);
    QVERIFY(rig.click(scan, "cmdScan"));
    QVERIFY(finished.wait(30000));

    QCOMPARE(rig.find<QTableWidget>(scan, "lstScan")->rowCount(), 0);
    QVERIFY(busScan.lateReplies() + busScan.unconfirmed() > 0);
    QCOMPARE(rig.find<QLabel>(scan, "lblScan")->text(),
             end + QLatin1Char('\n') + hint.arg(busScan.lateReplies()).arg(busScan.unconfirmed()));
    InterfaceLanguage::apply(Language::Chinese);
}

void TstScanWindow::watchHealth_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("fault");     // the simulator's, once the watch runs
    QTest::addColumn<QStringList>("words"); // in the details pane, in either language
    QTest::newRow("healthy, in Chinese")
        << int(Language::Chinese) << QString() << QStringList{"线路正常"};
    QTest::newRow("healthy, in English")
        << int(Language::English) << QString() << QStringList{"healthy: "};
    QTest::newRow("replies garbled, in Chinese")
        << int(Language::Chinese) << "fault garble 0.5"
        << QStringList{"crc-faults", "个 CRC 或长度错误", "按此顺序检查"};
    QTest::newRow("replies garbled, in English")
        << int(Language::English) << "fault garble 0.5"
        << QStringList{"crc-faults", "with a wrong CRC or length", "Check in this order"};
}

void TstScanWindow::watchHealth()
{
    // The watch's health columns and, for the sensor chosen, its line's diagnosis; a reset
    // judges the line from then on; the main window's lamp names the last minute's sound replies.
    QFETCH(int, language);
    QFETCH(QString, fault);
    QFETCH(QStringList, words);
    InterfaceLanguage::apply(Language(language));
    WindowRig rig;
    QVERIFY(rig.open({"--noise", "0", "--seed", "3"}));
    QWidget *w = rig.open("frmWatch");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(rig.click(w, "cmdAdd"));
    const Watch &watch = qobject_cast<WatchWindow *>(w)->bus().watch();
    QTRY_COMPARE(watch.sensors().size(), 1);
    auto *period = rig.find<QSpinBox>(w, "txtPeriod");
    period->setValue(100);
    if (!fault.isEmpty())
        QVERIFY(rig.sim.command(fault));
    QVERIFY(rig.click(w, "cmdStart"));
    QVERIFY(QTest::qWaitFor(
        [&] { return watch.sensors().first().replies + watch.sensors().first().failures >= 20; },
        30000));
    QVERIFY(rig.click(w, "cmdStop"));
    auto *table = rig.find<QTableWidget>(w, "lstWatch");
    table->selectRow(0);
    auto *pane = rig.find<QPlainTextEdit>(w, "txtHealth");
    for (const QString &word : words)
        QVERIFY2(pane->toPlainText().contains(word), qPrintable(pane->toPlainText()));
    // The columns: sound replies since the start, and the p99 latency.
    const WatchedSensor &s = watch.sensors().first();
    QCOMPARE(table->item(0, 9)->text(),
             QString::number(100.0 * double(s.replies) / double(s.replies + s.failures), 'f', 1) +
                 " %");
    QVERIFY(table->item(0, 10)->text().endsWith(" ms"));
    // Reset: the line is judged from now on, with nothing counted yet.
    QVERIFY(rig.click(w, "cmdResetHealth"));
    QVERIFY2(!pane->toPlainText().contains("crc-faults"), qPrintable(pane->toPlainText()));
    QVERIFY2(pane->toPlainText().contains("请求 0，") ||
                 pane->toPlainText().contains("0 requests,"),
             qPrintable(pane->toPlainText()));

    // The main window's query: its lamp's tooltip names the last minute's sound replies.
    QVERIFY(rig.sim.command("fault off"));
    MainWindow &main = *rig.window;
    auto *once = main.findChild<QAbstractButton *>(QStringLiteral("comDoOnce"));
    QVERIFY(once);
    int sound = 0;
    connect(&main.controller().transport(), &Transport::exchanged, this,
            [&](const Exchange &e) { sound += !e.isTx() && e.verdict && e.verdict->sound(); });
    for (int i = 1; i <= 2; ++i) {
        once->click();
        QTRY_COMPARE_WITH_TIMEOUT(sound, i, 10000);
    }
    QWidget *lamp = main.findChild<QWidget *>(QStringLiteral("imgConnected"));
    QVERIFY(lamp);
    QTRY_VERIFY2(lamp->toolTip().contains("最近 1 分钟正确率 100.0 %") ||
                     lamp->toolTip().contains("Sound replies in the last minute: 100.0 %"),
                 qPrintable(lamp->toolTip()));
    InterfaceLanguage::apply(Language::Chinese);
}

void TstScanWindow::lineSettings()
{
    // RS-485 direction control for COM4, kept in the window's settings and set on the open
    // port at once; a pseudo-terminal refuses it, the window says why, the port stays open and
    // comm.set keeps its one line.
    WindowRig rig;
    QVERIFY(rig.open({"--noise", "0"}));
    const QString commSet = rig.dir.filePath(QStringLiteral("comm.set"));
    QFile before(commSet);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray seed = before.readAll();
    QWidget *w = rig.open("frmLineSettings");
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(rig.find<QComboBox>(w, "lstPort")->currentText(), QStringLiteral("COM4"));
    rig.find<QComboBox>(w, "lstRs485")->setCurrentIndex(1);
    rig.find<QSpinBox>(w, "txtBeforeSend")->setValue(2);
    rig.find<QSpinBox>(w, "txtAfterSend")->setValue(1);
    QVERIFY(rig.click(w, "cmdApply"));
    QCOMPARE(QSettings().value(QStringLiteral("rs485/COM4")).toString(),
             QStringLiteral("rts-on-send,2,1"));
    CommPort &port = rig.window->controller().MSComm1();
    QCOMPARE(rs485Name(port.rs485()), QStringLiteral("rts-on-send,2,1"));
    QVERIFY(port.portOpen());
    QVERIFY2(rig.find<QLabel>(w, "lblRs485")->text().contains("Inappropriate ioctl for device"),
             qPrintable(rig.find<QLabel>(w, "lblRs485")->text()));
    QFile after(commSet);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), seed);
    // Another port keeps its own: off until set.
    rig.find<QComboBox>(w, "lstPort")->setCurrentIndex(2);
    QCOMPARE(rig.find<QComboBox>(w, "lstRs485")->currentIndex(), 0);
    rig.find<QComboBox>(w, "lstPort")->setCurrentIndex(3);
    QCOMPARE(rig.find<QSpinBox>(w, "txtBeforeSend")->value(), 2);
    rig.find<QComboBox>(w, "lstRs485")->setCurrentIndex(0);
    QVERIFY(rig.click(w, "cmdApply"));
    QVERIFY(!QSettings().contains(QStringLiteral("rs485/COM4")));
}

QTEST_MAIN(TstScanWindow)
#include "tst_scanwindow.moc"
