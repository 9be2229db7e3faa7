// The serial device going away and coming back: the far end of the pseudo-terminal closes
// while the window polls or idles, then a new one appears under the same name.

#include "features/form/controller.h"
#include "features/form/headlessform.h"
#include "features/stream/traffichistory.h"
#include "fixtures/pty.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kPortClosed = QStringLiteral("打开串口出错，请确定串口是否已被占用");
// The reply to the start-up measurement query (address 1, function 3, two registers).
const QByteArray kReply = QByteArray::fromHex("01030402BC00003A6F");

std::chrono::microseconds cpuTime()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return std::chrono::seconds(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           std::chrono::microseconds(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// A sensor on the far end of a pseudo-terminal: answers every 8-byte request with kReply.
class Sensor {
public:
    Sensor() : m_notifier(m_pty.masterFd(), QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { answer(); });
    }
    bool ok() const { return m_pty.ok(); }
    QString device() const { return m_pty.slavePath(); }
    int requests() const { return m_requests; }
    // The cable is pulled: the far end closes.
    void unplug()
    {
        m_notifier.setEnabled(false);
        m_pty.closeMaster();
    }

private:
    void answer()
    {
        char buf[256];
        ssize_t n;
        while ((n = ::read(m_pty.masterFd(), buf, sizeof buf)) > 0)
            m_pending.append(buf, n);
        while (m_pending.size() >= 8) {
            m_pending.remove(0, 8);
            ++m_requests;
            m_pty.write(kReply);
        }
    }

    Pty m_pty;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
    int m_requests = 0;
};

// The window on COM3, which names a link that can be pointed at a new device, as udev
// names an adapter that comes back.
struct Rig {
    QTemporaryDir tmp;
    QString link = tmp.filePath(QStringLiteral("ttyPHCAL"));
    HeadlessForm form;
    std::unique_ptr<Controller> controller;
    int replies = 0; // receive events that brought bytes
    int lost = 0;    // events of a vanished device
    TrafficHistory history;

    bool pointAt(const QString &device)
    {
        QFile::remove(link);
        return QFile::link(device, link);
    }
    bool load()
    {
        const QString settings = tmp.filePath(QStringLiteral("comm.set"));
        QFile f(settings);
        if (!f.open(QIODevice::WriteOnly) || f.write("3,9600\r\n") != 8)
            return false;
        f.close();
        PortNames names;
        names.setDevice(3, link);
        controller = std::make_unique<Controller>(form, SettingsFile(settings), names);
        QObject::connect(&controller->cycle(), &RequestCycle::eventHandled,
                         [this](int event, const QByteArray &bytes) {
                             if (event == CommPort::kEvReceive && !bytes.isEmpty())
                                 ++replies;
                             else if (event == CommPort::kEvDeviceLost)
                                 ++lost;
                         });
        QObject::connect(&controller->transport(), &Transport::exchanged,
                         [this](const Exchange &record) { history.add(record); });
        controller->load();
        return controller->MSComm1().portOpen() && form.messages().isEmpty();
    }
    bool ready() const { return controller->state().CommReady; }
};

} // namespace

class TstUnplug : public QObject {
    Q_OBJECT
private slots:
    void unplugWhilePolling();
    void unplugWhileIdle();
};

void TstUnplug::unplugWhilePolling()
{
    auto first = std::make_unique<Sensor>();
    QVERIFY(first->ok());
    Rig rig;
    QVERIFY(rig.pointAt(first->device()));
    QVERIFY(rig.load());
    // The operator takes a while to close the box; the timer ticks on meanwhile, as it does
    // in the window's modal loop.
    int boxesOpen = 0;
    int mostOpen = 0;
    rig.form.setMessageAnswerer([&](const HeadlessForm::Message &) {
        mostOpen = std::max(mostOpen, ++boxesOpen);
        QTest::qWait(300);
        --boxesOpen;
    });

    rig.form.setText("txtTimerSet", QStringLiteral("50"));
    QVERIFY(rig.controller->click("cmdOneM"));
    QTRY_VERIFY_WITH_TIMEOUT(rig.replies >= 3, 10000);
    QVERIFY(first->requests() >= 3);

    first->unplug();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.ready(), 10000);
    QVERIFY(!rig.controller->MSComm1().portOpen());
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
    QCOMPARE(rig.lost, 1);
    // The history says the line ended and why, once, before the query it cut short.
    QList<int> lostRows;
    for (int row = 0; row < rig.history.rowCount(); ++row)
        if (rig.history.at(row).verdict == Verdict{VerdictKind::DeviceLost})
            lostRows << row;
    QCOMPARE(lostRows.size(), 1);
    const Exchange &gone = rig.history.at(lostRows[0]);
    QVERIFY(gone.isLink());
    QVERIFY(!gone.note.isEmpty());
    const QString shown =
        rig.history.index(lostRows[0], TrafficHistory::VerdictColumn).data().toString();
    QVERIFY2(shown.startsWith(QStringLiteral("设备已断开")) && shown.endsWith(gone.note),
             qPrintable(shown));

    // Gone: the ticks go on and do nothing; no second box, no spinning.
    QSignalSpy ticks(&rig.controller->polling().Timer2(), &QTimer::timeout);
    const auto before = cpuTime();
    QTest::qWait(1000);
    const auto cpu = cpuTime() - before;
    QVERIFY(ticks.size() >= 5);
    QVERIFY2(cpu < 100ms,
             qPrintable(QStringLiteral("%1 us of CPU in one second").arg(cpu.count())));
    QCOMPARE(rig.form.messages().size(), 1);
    QCOMPARE(rig.form.messages()[0].text, kPortClosed);
    QVERIFY(rig.form.messages()[0].title.isEmpty());
    QCOMPARE(mostOpen, 1);
    QCOMPARE(rig.lost, 1);
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);

    // The device is back under the same name; a port action resumes the poll.
    first.reset();
    Sensor second;
    QVERIFY(second.ok());
    QVERIFY(rig.pointAt(second.device()));
    const int repliesBefore = rig.replies;
    rig.controller->listSelected("Combo1");
    QVERIFY(rig.ready());
    QVERIFY(rig.controller->MSComm1().portOpen());
    QTRY_VERIFY_WITH_TIMEOUT(second.requests() >= 3, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.replies >= repliesBefore + 3, 10000);
    QCOMPARE(rig.form.indicator(), Indicator::Connected);
    QCOMPARE(rig.form.messages().size(), 1);
    QVERIFY(rig.controller->click("cmdStopOnce"));
}

void TstUnplug::unplugWhileIdle()
{
    auto sensor = std::make_unique<Sensor>();
    QVERIFY(sensor->ok());
    Rig rig;
    QVERIFY(rig.pointAt(sensor->device()));
    QVERIFY(rig.load());
    QVERIFY(rig.controller->click("comDoOnce"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.replies, 1, 10000);
    QCOMPARE(rig.form.indicator(), Indicator::Connected);
    const qint32 events = rig.controller->state().RecvCount;

    // The loss is an event of another kind: counted, and the lamp turns red at once with the
    // port's reason in the tooltips of the lamp and the reply dump; nothing is said.
    sensor->unplug();
    QTRY_COMPARE_WITH_TIMEOUT(rig.lost, 1, 10000);
    QCOMPARE(rig.controller->state().RecvCount, events + 1);
    QCOMPARE(rig.form.text("lblErrCounter"), QString::number(events + 1));
    QVERIFY(!rig.controller->MSComm1().portOpen());
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
    const QString reason = rig.controller->closedReason();
    QVERIFY2(reason.contains(rig.controller->MSComm1().deviceName()), qPrintable(reason));
    QVERIFY(rig.form.toolTip("imgNotConnected").endsWith(QLatin1Char('\n') + reason));
    QCOMPARE(rig.form.toolTip("txtState"), reason);
    QVERIFY(rig.form.messages().isEmpty());
    const auto before = cpuTime();
    QTest::qWait(1000);
    const auto cpu = cpuTime() - before;
    QVERIFY2(cpu < 100ms,
             qPrintable(QStringLiteral("%1 us of CPU in one second").arg(cpu.count())));
    QCOMPARE(rig.lost, 1);

    // The next request finds the port closed and says so, and why.
    QVERIFY(rig.controller->click("comDoOnce"));
    QCOMPARE(rig.form.messages().size(), 1);
    QCOMPARE(rig.form.messages().first().detail, reason);
    QCOMPARE(rig.form.takeMessages(), QStringList{kPortClosed});
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
    QVERIFY(!rig.ready());

    // While the device is missing a port action opens nothing and says nothing.
    rig.controller->listSelected("Combo1");
    QVERIFY(!rig.controller->MSComm1().portOpen());
    QVERIFY(rig.form.messages().isEmpty());
}

QTEST_GUILESS_MAIN(TstUnplug)
#include "tst_unplug.moc"
