// frmMonitor on the main window: it listens on another port than the main window's, shows
// every frame heard with its role in the window's language and the summary by address, keeps
// recording while its view is paused, and exports what it kept.
#include "app/bus/monitorwindow.h"
#include "app/form/mainwindow.h"
#include "app/messageseam.h"
#include "features/bus/heardlist.h"
#include "fixtures/relayprocess.h"
#include "fixtures/simprocess.h"
#include "translations/language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The main window on COM4 (a simulator of its own); COM5 the tap of a line the relay plays,
// with a sensor of its own.
struct Rig {
    // Members are destroyed in reverse order, so the window goes before the relay and the sensors
    // it may hold open, and the directory with the settings and exports goes last.
    QTemporaryDir dir;
    SimProcess ownSensor;
    SimProcess lineSensor;
    RelayProcess line;
    PortNames names;
    std::unique_ptr<MainWindow> window;
    QString savedTo;

    bool open()
    {
        // The order matters: the relay is given the device path of lineSensor, which must be
        // running by then. The || chain stops at the first process that fails to start.
        if (!ownSensor.start({"--noise", "0"}) || !lineSensor.start({"--noise", "0"}) ||
            !line.start({"--sensor", lineSensor.devicePath(), "--chunk-ms", "16",
                         "--play-addresses", "1,9", "--play-gap-ms", "0-20"}))
            return false;
        const QString path = dir.filePath(QStringLiteral("comm.set"));
        // Written before the window exists, because load() is expected to open COM4 from this
        // file; open() returns whether it did.
        if (!SettingsFile(path).write(CommSettings{4, 19200}).ok())
            return false;
        names.setDevice(4, ownSensor.devicePath());
        names.setDevice(5, line.tapPath());
        window = std::make_unique<MainWindow>(SettingsFile(path), names);
        // The handler reads savedTo when the window asks, so a test sets savedTo before it clicks
        // an export button. Other questions get a default answer.
        Seam::setHandler([this](QWidget *, const Seam::Asked &a) {
            Seam::Answer answer;
            if (a.kind == Seam::Asked::Kind::SaveFile)
                answer.path = savedTo;
            return answer;
        });
        window->show();
        window->load();
        return window->controller().MSComm1().portOpen();
    }
    // The handler captures this and is held outside the Rig, so it is removed before the members
    // go.
    ~Rig() { Seam::setHandler({}); }

    MonitorWindow *monitor()
    {
        return qobject_cast<MonitorWindow *>(window->menu().open(QStringLiteral("frmMonitor")));
    }
    template <typename T> T *find(QWidget *w, const char *name)
    {
        return w->findChild<T *>(QString::fromLatin1(name));
    }
    // The index counts from 0 and the ports from COM1: COM5 is index 4.
    void choose(QWidget *w, int com)
    {
        find<QComboBox>(w, "cboMonitorPort")->setCurrentIndex(com - 1);
    }
};

} // namespace

class TstMonitorWindow : public QObject {
    Q_OBJECT
private slots:
    // The language outlives a test and two tests switch it to English. Resetting it on both sides
    // keeps the Chinese texts expected below independent of the order of the tests.
    void init() { InterfaceLanguage::apply(Language::Chinese); }
    void cleanup() { InterfaceLanguage::apply(Language::Chinese); }
    void listensAndShows_data();
    void listensAndShows();
    void refusedOnTheMainWindowsPort();
    void pausedViewKeepsRecording();
};

void TstMonitorWindow::listensAndShows_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("title");
    QTest::newRow("Chinese") << int(Language::Chinese) << "请求"
                             << "总线监听";
    QTest::newRow("English") << int(Language::English) << "Request"
                             << "Bus Monitor";
}

void TstMonitorWindow::listensAndShows()
{
    QFETCH(int, language);
    QFETCH(QString, request);
    QFETCH(QString, title);
    Rig rig;
    QVERIFY(rig.open());
    InterfaceLanguage::apply(Language(language));
    MonitorWindow *w = rig.monitor();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), title);
    rig.choose(w, 5);
    rig.find<QAbstractButton>(w, "cmdMonitorStart")->click();
    QVERIFY(w->monitor().isListening());
    QVERIFY(rig.line.command("play 20"));
    QVERIFY(rig.line.waitPlayed());
    // The relay being done does not mean that the window has read the last bytes. Stopping at once
    // could lose the final frames and break the count below.
    QTest::qWait(500);
    rig.find<QAbstractButton>(w, "cmdMonitorStart")->click();
    QVERIFY(!w->monitor().isListening());
    // Listening must put nothing on the line. The default of -1 makes a missing counter fail
    // instead of passing as 0.
    QCOMPARE(rig.line.stats().value("listener-bytes", -1), 0);
    const QList<RelayProcess::Frame> truth = rig.line.finish();
    const HeardList &frames = w->frames();
    // Compared before the loop, so that truth[i] stays in range.
    QCOMPARE(frames.rowCount(), int(truth.size()));
    for (int i = 0; i < frames.rowCount(); ++i)
        QCOMPARE(frames.at(i).frame.bytes.toHex(), truth[i].bytes.toHex());
    QCOMPARE(frames.data(frames.index(0, HeardList::Role)).toString(), request);
    auto *summary = rig.find<QTableWidget>(w, "lstMonitorSummary");
    // The relay plays addresses 1 and 9, hence two rows in ascending order.
    QCOMPARE(summary->rowCount(), 2);
    QCOMPARE(summary->item(0, 0)->text(), QString("1"));
    QCOMPARE(summary->item(1, 0)->text(), QString("9"));
    QCOMPARE(summary->item(1, 2)->text(), QString("0")); // nobody answers 9
    // The main window kept its own line all along.
    QVERIFY(rig.window->controller().MSComm1().portOpen());
}

// The main window's port is its own: the monitor says which to choose and does not open it.
void TstMonitorWindow::refusedOnTheMainWindowsPort()
{
    Rig rig;
    QVERIFY(rig.open());
    MonitorWindow *w = rig.monitor();
    rig.choose(w, 4);
    rig.find<QAbstractButton>(w, "cmdMonitorStart")->click();
    QVERIFY(!w->monitor().isListening());
    // The click itself checks the button, so a refused start has to uncheck it again.
    QVERIFY(!rig.find<QAbstractButton>(w, "cmdMonitorStart")->isChecked());
    const QString said = rig.find<QLabel>(w, "lblMonitorStatus")->text();
    QVERIFY2(said.contains("COM4") && said.contains("主窗口"), qPrintable(said));
    QVERIFY(rig.window->controller().MSComm1().portOpen());
    InterfaceLanguage::apply(Language::English);
    // The message already shown must change language without another click; the retry leaves time
    // for the event loop to deliver the change.
    QTRY_VERIFY(rig.find<QLabel>(w, "lblMonitorStatus")->text().contains("main window"));
}

// Paused, the table stands still while the frames go on being kept; the exports take them all
// and the view catches up on resuming.
void TstMonitorWindow::pausedViewKeepsRecording()
{
    Rig rig;
    QVERIFY(rig.open());
    MonitorWindow *w = rig.monitor();
    rig.choose(w, 5);
    rig.find<QAbstractButton>(w, "cmdMonitorStart")->click();
    QVERIFY(w->monitor().isListening());
    rig.find<QAbstractButton>(w, "cmdMonitorPause")->click();
    QVERIFY(rig.line.command("play 10"));
    QVERIFY(rig.line.waitPlayed());
    QTest::qWait(500);
    // Stopped before counting, so kept() no longer grows while the exports are compared with it.
    rig.find<QAbstractButton>(w, "cmdMonitorStart")->click();
    QCOMPARE(w->frames().rowCount(), 0);
    const qsizetype kept = w->frames().kept();
    // Without a lower bound, the comparisons below would also hold for an empty recording.
    QVERIFY(kept >= 10);

    rig.savedTo = rig.dir.filePath("heard.csv");
    rig.find<QAbstractButton>(w, "cmdMonitorCsv")->click();
    QFile csv(rig.savedTo);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    // One line more than the frames, for the header: 12 frames make 13 lines. The empty part after
    // a final newline is skipped.
    QCOMPARE(rows.size(), kept + 1);
    QVERIFY(rows[0].startsWith("seq,time,role,"));

    rig.savedTo = rig.dir.filePath("heard.pcap");
    rig.find<QAbstractButton>(w, "cmdMonitorPcap")->click();
    QFile pcap(rig.savedTo);
    QVERIFY(pcap.open(QIODevice::ReadOnly));
    const QByteArray capture = pcap.readAll();
    // The link type is the last field of the 24-byte pcap file header, at offset 20.
    QCOMPARE(qFromLittleEndian<quint32>(capture.constData() + 20), 147u);
    qsizetype packets = 0;
    // Each record has a 16-byte header with the captured length at its offset 8. A first frame of
    // 8 bytes moves at from 24 to 48. The condition keeps the length read inside the file.
    for (qsizetype at = 24; at + 16 <= capture.size(); ++packets)
        at += 16 + qFromLittleEndian<quint32>(capture.constData() + at + 8);
    QCOMPARE(packets, kept);

    // The second click resumes the view, which must catch up although listening has already
    // stopped.
    rig.find<QAbstractButton>(w, "cmdMonitorPause")->click();
    QCOMPARE(qsizetype(w->frames().rowCount()), kept);
}

QTEST_MAIN(TstMonitorWindow)
#include "tst_monitorwindow.moc"
