// The serial port component on real pseudo-terminals: receive threshold, a vanished device,
// exclusive open, discards, members on a closed port, line settings, port numbers, open errors.

#include "fixtures/pty.h"
#include "port/commport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

// Failure messages name the error, found by QCOMPARE through argument-dependent lookup.
char *toString(CommError error)
{
    return qstrdup(qPrintable(commErrorText(error)));
}

namespace {

std::chrono::microseconds cpuTime()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return std::chrono::seconds(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           std::chrono::microseconds(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// CPU time the process burns while its event loop runs for about a second. A loop that spins
// on a dead descriptor burns nearly all of it.
std::chrono::microseconds cpuOverOneSecond()
{
    const auto before = cpuTime();
    QTest::qWait(1000);
    return cpuTime() - before;
}

// Runs the event loop until nothing more is queued, so that a deferred check has run.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

// COM3 on a fresh pseudo-terminal at 9600,N,8,1; every OnComm is recorded with its CommEvent.
struct PtyPort {
    Pty pty;
    CommPort port;
    QList<int> events;
    // Optionally run inside OnComm, as the receive handler would.
    std::function<void()> onComm;

    PtyPort()
    {
        PortNames names;
        names.setDevice(3, pty.slavePath());
        port.setPortNames(names);
        port.setCommPort(3);
        port.setSettings(QStringLiteral("9600,N,8,1"));
        QObject::connect(&port, &CommPort::OnComm, &port, [this] {
            events << port.commEvent();
            if (onComm)
                onComm();
        });
    }
};

// Gives up the root identity for file access while it lives, so permission bits count.
class UnprivilegedScope {
public:
    UnprivilegedScope()
    {
        if (geteuid() == 0)
            m_dropped = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~UnprivilegedScope()
    {
        if (m_dropped) {
            if (seteuid(0) != 0 || setegid(0) != 0)
                qFatal("cannot take back the root identity");
        }
    }
    bool permissionsApply() const { return geteuid() != 0; }

private:
    bool m_dropped = false;
};

// Another program holding a device the way picocom and pyserial do: open, then flock.
// The child keeps it until the pipe to it is closed.
class OtherProgram {
public:
    explicit OtherProgram(const QString &device)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        const QByteArray path = QFile::encodeName(device);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'k' : 'e';
            if (::write(fromChild[1], &ok, 1) != 1)
                ::_exit(1);
            char c;
            while (::read(toChild[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_toChild = toChild[1];
        char c = 0;
        m_holding = m_pid > 0 && ::read(fromChild[0], &c, 1) == 1 && c == 'k';
        ::close(fromChild[0]);
    }
    ~OtherProgram()
    {
        if (m_toChild >= 0)
            ::close(m_toChild);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    bool holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    bool m_holding = false;
};

} // namespace

class TstCommPort : public QObject {
    Q_OBJECT
private slots:
    void receiveThreshold_data();
    void receiveThreshold();
    void rearmingInsideOnCommRaisesNoStorm();
    void partialReadsRaiseOncePerThreshold();
    void bytesShortOfTheThresholdAreCountedReadAndDiscarded_data();
    void bytesShortOfTheThresholdAreCountedReadAndDiscarded();
    void thresholdHoldsAcrossASettingsChange();
    void deviceLostRaisesOneEventAndClosesThePort_data();
    void deviceLostRaisesOneEventAndClosesThePort();
    void secondOpenOfTheSameDeviceFails_data();
    void secondOpenOfTheSameDeviceFails();
    void deviceHeldByAnotherProgramFails();
    void discardInputDropsBufferedBytes();
    void discardRacingAnArrivalKeepsThePortOpen();
    void discardOutputDropsUnsentBytes();
    void membersOnAClosedPort();
    void settings_data();
    void settings();
    void settingsApplyToAnOpenPort();
    void portNumberRange_data();
    void portNumberRange();
    void portMapping_data();
    void portMapping();
    void portMappingFromEnvironment();
    void openErrors_data();
    void openErrors();
    void openWithoutPermission();
};

void TstCommPort::receiveThreshold_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QList<int>>("pieces"); // bytes per arrival, each received before the next
    QTest::addColumn<bool>("readOnEvent");  // the OnComm handler reads Input
    QTest::addColumn<int>("events");

    QTest::newRow("9 bytes at 9") << 9 << QList<int>{9} << false << 1;
    QTest::newRow("8 bytes at 9") << 9 << QList<int>{8} << false << 0;
    QTest::newRow("8 then 1 at 9") << 9 << QList<int>{8, 1} << false << 1;
    QTest::newRow("19 in three pieces at 19") << 19 << QList<int>{7, 6, 6} << false << 1;
    QTest::newRow("18 in three pieces at 19") << 19 << QList<int>{7, 6, 5} << false << 0;
    QTest::newRow("more than the threshold at once") << 9 << QList<int>{12} << false << 1;
    QTest::newRow("unread: no second event") << 9 << QList<int>{9, 9} << false << 1;
    QTest::newRow("threshold 1, read each") << 1 << QList<int>{1, 3, 2, 1} << true << 4;
    QTest::newRow("threshold 1, unread") << 1 << QList<int>{1, 3, 2} << false << 1;
    QTest::newRow("threshold 0") << 0 << QList<int>{9, 9} << false << 0;
    QTest::newRow("after Input, n more raise again") << 9 << QList<int>{9, 9} << true << 2;
    QTest::newRow("after Input, fewer than n do not") << 9 << QList<int>{9, 8} << true << 1;
    QTest::newRow("after Input, pieces gather again") << 7 << QList<int>{7, 3, 4} << true << 2;
    // More than a line discipline wakes for at once.
    QTest::newRow("300 in three pieces at 300") << 300 << QList<int>{100, 100, 100} << true << 1;
    QTest::newRow("299 in three pieces at 300") << 300 << QList<int>{100, 100, 99} << false << 0;
}

void TstCommPort::receiveThreshold()
{
    QFETCH(int, threshold);
    QFETCH(QList<int>, pieces);
    QFETCH(bool, readOnEvent);
    QFETCH(int, events);

    PtyPort line;
    QVERIFY(line.pty.ok());
    QByteArray read;
    if (readOnEvent)
        line.onComm = [&] { read += line.port.input(); };
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    QCOMPARE(line.port.setRThreshold(threshold), CommError::None);

    int sent = 0;
    for (int n : pieces) {
        QByteArray piece;
        for (int i = 0; i < n; ++i)
            piece.append(char(sent + i));
        QVERIFY(line.pty.write(piece));
        sent += n;
        // Every byte is either read by the handler or buffered: the port has seen the piece.
        QTRY_COMPARE_WITH_TIMEOUT(read.size() + line.port.inBufferCount(), sent, 5000);
        settle();
    }
    QCOMPARE(line.events.size(), events);
    for (int e : std::as_const(line.events))
        QCOMPARE(e, CommPort::kEvReceive);
    if (readOnEvent) {
        // Input gives the bytes in arrival order.
        for (int i = 0; i < read.size(); ++i)
            QCOMPARE(int(quint8(read[i])), i % 256);
    }
}

void TstCommPort::rearmingInsideOnCommRaisesNoStorm()
{
    // A handler that sets the threshold again but reads nothing: the bytes are the same bytes,
    // so they raise nothing more.
    PtyPort line;
    QVERIFY(line.pty.ok());
    line.onComm = [&] {
        line.port.setRThreshold(0);
        line.port.setRThreshold(9);
    };
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    line.port.setRThreshold(9);
    QVERIFY(line.pty.write(QByteArray(9, 'x')));
    QTRY_COMPARE_WITH_TIMEOUT(line.events.size(), 1, 5000);
    const auto cpu = cpuOverOneSecond();
    QCOMPARE(line.events.size(), 1);
    QVERIFY2(cpu < 100ms,
             qPrintable(QStringLiteral("%1 us of CPU in one second").arg(cpu.count())));

    // A threshold set while enough bytes wait raises once for them; a read re-arms.
    PtyPort second;
    QVERIFY(second.pty.ok());
    QCOMPARE(second.port.setPortOpen(true), CommError::None);
    QVERIFY(second.pty.write(QByteArray(9, 'y')));
    QTRY_COMPARE_WITH_TIMEOUT(second.port.inBufferCount(), 9, 5000);
    QVERIFY(second.events.isEmpty());
    second.port.setRThreshold(9);
    QVERIFY(second.events.isEmpty()); // never inside the caller's own step
    QTRY_COMPARE_WITH_TIMEOUT(second.events.size(), 1, 5000);
    QCOMPARE(second.port.input(), QByteArray(9, 'y'));
    QVERIFY(second.pty.write(QByteArray(9, 'z')));
    QTRY_COMPARE_WITH_TIMEOUT(second.events.size(), 2, 5000);
}

void TstCommPort::partialReadsRaiseOncePerThreshold()
{
    // InputLen limits a read: each read leaves the rest buffered, which raises again while it
    // still reaches the threshold, and then stops.
    PtyPort line;
    QVERIFY(line.pty.ok());
    QByteArray read;
    line.onComm = [&] { read += line.port.input(); };
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    line.port.setInputLen(4);
    line.port.setRThreshold(4);
    QByteArray bytes;
    for (int i = 0; i < 14; ++i)
        bytes.append(char('a' + i));
    QVERIFY(line.pty.write(bytes));
    QTRY_COMPARE_WITH_TIMEOUT(read.size(), 12, 5000);
    settle();
    QCOMPARE(line.events.size(), 3);
    QCOMPARE(read, bytes.left(12));
    QCOMPARE(line.port.inBufferCount(), 2);
}

void TstCommPort::bytesShortOfTheThresholdAreCountedReadAndDiscarded_data()
{
    QTest::addColumn<int>("armed");     // the threshold the bytes arrive under
    QTest::addColumn<int>("threshold"); // the threshold set once they are there
    QTest::addColumn<int>("inputLen");
    QTest::addColumn<int>("bytes");

    QTest::newRow("5 under 9, read") << 9 << 9 << 0 << 5;
    QTest::newRow("5 under 9, read 3 at a time") << 9 << 9 << 3 << 5;
    QTest::newRow("5 under 9, then threshold 0") << 9 << 0 << 0 << 5;
    QTest::newRow("5 under 9, then threshold 5 raises") << 9 << 5 << 0 << 5;
    QTest::newRow("299 under 300") << 300 << 300 << 0 << 299;
}

void TstCommPort::bytesShortOfTheThresholdAreCountedReadAndDiscarded()
{
    // Bytes that have not reached the threshold are buffered all the same: counted, read in
    // arrival order, discarded, and a lower threshold raises for them.
    QFETCH(int, armed);
    QFETCH(int, threshold);
    QFETCH(int, inputLen);
    QFETCH(int, bytes);

    PtyPort line;
    QVERIFY(line.pty.ok());
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    line.port.setRThreshold(armed);
    QByteArray sent;
    for (int i = 0; i < bytes; ++i)
        sent.append(char('A' + i % 26));
    QVERIFY(line.pty.write(sent));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), bytes, 5000);
    settle();
    QVERIFY(line.events.isEmpty());

    line.port.setRThreshold(threshold);
    settle();
    QCOMPARE(line.events.size(), threshold > 0 && threshold <= bytes ? 1 : 0);

    line.port.setInputLen(inputLen);
    QByteArray read;
    while (read.size() < bytes) {
        const QByteArray piece = line.port.input();
        QVERIFY(!piece.isEmpty());
        QVERIFY(inputLen == 0 || piece.size() <= inputLen);
        read += piece;
    }
    QCOMPARE(read, sent);
    QCOMPARE(line.port.inBufferCount(), 0);

    // Again, discarded this time; what comes after is read alone.
    line.port.setRThreshold(armed);
    line.port.setInputLen(0);
    QVERIFY(line.pty.write(sent));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), bytes, 5000);
    QCOMPARE(line.port.setInBufferCount(0), CommError::None);
    QCOMPARE(line.port.inBufferCount(), 0);
    QVERIFY(line.pty.write("end"));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), 3, 5000);
    QCOMPARE(line.port.input(), QByteArray("end"));
}

void TstCommPort::thresholdHoldsAcrossASettingsChange()
{
    // New line settings rewrite the driver's whole configuration; an armed threshold still
    // raises for the bytes that follow.
    PtyPort line;
    QVERIFY(line.pty.ok());
    QByteArray read;
    line.onComm = [&] { read += line.port.input(); };
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    line.port.setRThreshold(9);
    QVERIFY(line.pty.write("abcd"));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), 4, 5000);
    QCOMPARE(line.port.setSettings(QStringLiteral("19200,N,8,1")), CommError::None);
    QVERIFY(line.pty.write("efghi"));
    QTRY_COMPARE_WITH_TIMEOUT(line.events.size(), 1, 5000);
    QCOMPARE(read, QByteArray("abcdefghi"));
    QVERIFY(line.pty.write("123456789"));
    QTRY_COMPARE_WITH_TIMEOUT(line.events.size(), 2, 5000);
    QCOMPARE(read, QByteArray("abcdefghi123456789"));
}

void TstCommPort::deviceLostRaisesOneEventAndClosesThePort_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<int>("waiting"); // bytes short of the threshold when the device goes

    QTest::newRow("threshold 1, nothing waiting") << 1 << 0;
    QTest::newRow("threshold 9, 3 bytes waiting") << 9 << 3;
    QTest::newRow("threshold 0, 3 bytes waiting") << 0 << 3;
}

void TstCommPort::deviceLostRaisesOneEventAndClosesThePort()
{
    QFETCH(int, threshold);
    QFETCH(int, waiting);

    PtyPort line;
    QVERIFY(line.pty.ok());
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    line.port.setRThreshold(1);
    QVERIFY(line.pty.write("a"));
    QTRY_COMPARE_WITH_TIMEOUT(line.events.size(), 1, 5000);
    line.port.input();
    line.port.setRThreshold(threshold);
    QVERIFY(line.pty.write(QByteArray(waiting, 'w')));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), waiting, 5000);

    line.pty.closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(line.events.size(), 2, 5000);
    QCOMPARE(line.events.last(), CommPort::kEvDeviceLost);
    QCOMPARE(line.port.commEvent(), CommPort::kEvDeviceLost);
    QVERIFY(!line.port.portOpen());

    // Nothing keeps firing on the dead descriptor: no further events and no spinning.
    const auto cpu = cpuOverOneSecond();
    QCOMPARE(line.events.size(), 2);
    QVERIFY2(cpu < 100ms,
             qPrintable(QStringLiteral("%1 us of CPU in one second").arg(cpu.count())));

    // The closed port answers as a closed port.
    QVERIFY(line.port.input().isEmpty());
    QCOMPARE(line.port.output("x"), CommError::PortClosed);
    QCOMPARE(line.port.inBufferCount(), 0);
}

void TstCommPort::secondOpenOfTheSameDeviceFails_data()
{
    QTest::addColumn<bool>("viaLink"); // the second opener names the device by another path
    QTest::newRow("same path") << false;
    QTest::newRow("through a symbolic link") << true;
}

void TstCommPort::secondOpenOfTheSameDeviceFails()
{
    QFETCH(bool, viaLink);
    PtyPort first;
    QVERIFY(first.pty.ok());
    QCOMPARE(first.port.setPortOpen(true), CommError::None);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString device = first.pty.slavePath();
    if (viaLink) {
        device = dir.filePath(QStringLiteral("ttyLINK"));
        QVERIFY(QFile::link(first.pty.slavePath(), device));
    }
    PortNames names;
    names.setDevice(3, device);
    CommPort second;
    second.setPortNames(names);
    QCOMPARE(second.setCommPort(3), CommError::None);
    QCOMPARE(second.setPortOpen(true), CommError::DeviceBusy);
    QVERIFY(!second.portOpen());
    QCOMPARE(second.lastOpenError(), CommError::DeviceBusy);

    // The holder is untouched and still receives.
    QVERIFY(first.port.portOpen());
    first.port.setRThreshold(3);
    QVERIFY(first.pty.write("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(first.events.size(), 1, 5000);
    QCOMPARE(first.port.input(), QByteArray("abc"));

    // Once the holder lets go, the device opens.
    QCOMPARE(first.port.setPortOpen(false), CommError::None);
    QCOMPARE(second.setPortOpen(true), CommError::None);
    QVERIFY(second.portOpen());
}

void TstCommPort::deviceHeldByAnotherProgramFails()
{
    PtyPort line;
    QVERIFY(line.pty.ok());
    {
        OtherProgram other(line.pty.slavePath());
        QVERIFY(other.holding());
        QCOMPARE(line.port.setPortOpen(true), CommError::DeviceBusy);
        QVERIFY(!line.port.portOpen());
    }
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
}

void TstCommPort::discardInputDropsBufferedBytes()
{
    PtyPort line;
    QVERIFY(line.pty.ok());
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    QVERIFY(line.pty.write("stale"));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), 5, 5000);
    QCOMPARE(line.port.setInBufferCount(0), CommError::None);
    QCOMPARE(line.port.inBufferCount(), 0);
    QVERIFY(line.pty.write("new"));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), 3, 5000);
    QCOMPARE(line.port.input(), QByteArray("new"));

    // A discard re-arms the threshold like a read does.
    line.port.setRThreshold(4);
    QVERIFY(line.pty.write("1234"));
    QTRY_COMPARE_WITH_TIMEOUT(line.events.size(), 1, 5000);
    QCOMPARE(line.port.setInBufferCount(0), CommError::None);
    QVERIFY(line.pty.write("5678"));
    QTRY_COMPARE_WITH_TIMEOUT(line.events.size(), 2, 5000);
    QCOMPARE(line.port.input(), QByteArray("5678"));

    // Only 0 is a discard.
    QCOMPARE(line.port.setInBufferCount(3), CommError::BadSettings);
}

void TstCommPort::discardRacingAnArrivalKeepsThePortOpen()
{
    // A request prepared from a queued event may discard a byte the read notifier has already
    // seen; the read that follows finds nothing. That is not a vanished device.
    PtyPort line;
    QVERIFY(line.pty.ok());
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    for (int i = 0; i < 30 && line.port.portOpen(); ++i) {
        QVERIFY(line.pty.write("x"));
        ::usleep(2000); // the byte is readable before the loop runs again
        QTimer::singleShot(0, &line.port, [&line] { line.port.setInBufferCount(0); });
        settle();
    }
    QVERIFY(line.port.portOpen());
    QVERIFY(!line.events.contains(CommPort::kEvDeviceLost));
    QVERIFY(line.pty.write("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(line.port.inBufferCount(), 2, 5000);
}

void TstCommPort::discardOutputDropsUnsentBytes()
{
    PtyPort line;
    QVERIFY(line.pty.ok());
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    // The far end reads nothing yet, so most of a large block cannot be sent.
    const QByteArray block(256 * 1024, 'o');
    QCOMPARE(line.port.output(block), CommError::None);
    settle();
    QCOMPARE(line.port.setOutBufferCount(0), CommError::None);
    QCOMPARE(line.port.output("END"), CommError::None);

    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += line.pty.read(1, 50)).endsWith("END"), 10000);
    QVERIFY2(received.size() < block.size(),
             qPrintable(QStringLiteral("%1 bytes arrived").arg(received.size())));
    QCOMPARE(line.port.setOutBufferCount(1), CommError::BadSettings);
}

void TstCommPort::membersOnAClosedPort()
{
    PtyPort line;
    QVERIFY(!line.port.portOpen());
    QVERIFY(line.port.input().isEmpty());
    QCOMPARE(line.port.output("x"), CommError::PortClosed);
    QCOMPARE(line.port.setInBufferCount(0), CommError::None);
    QCOMPARE(line.port.inBufferCount(), 0);
    QCOMPARE(line.port.setOutBufferCount(0), CommError::None);
    QCOMPARE(line.port.setRThreshold(1), CommError::None);
    QCOMPARE(line.port.setInputMode(1), CommError::None);
    QCOMPARE(line.port.setInputLen(0), CommError::None);
    QCOMPARE(line.port.setSThreshold(0), CommError::None);
    QCOMPARE(line.port.setPortOpen(false), CommError::None);
    settle();
    QVERIFY(line.events.isEmpty());
    // Refusals that do not depend on the port.
    QCOMPARE(line.port.setRThreshold(-1), CommError::BadSettings);
    QCOMPARE(line.port.setInputMode(2), CommError::BadSettings);
    QCOMPARE(line.port.setInputLen(-1), CommError::BadSettings);
}

void TstCommPort::settings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CommError>("result");
    QTest::addColumn<qint32>("baud"); // the rate in force afterwards (9600 before)

    const auto ok = CommError::None;
    const auto bad = CommError::BadSettings;
    QTest::newRow("19200,N,8,1") << "19200,N,8,1" << ok << 19200;
    QTest::newRow("4800,N,8,1") << "4800,N,8,1" << ok << 4800;
    QTest::newRow("14400,N,8,1") << "14400,N,8,1" << ok << 14400;
    QTest::newRow("lower-case parity") << "9600,n,8,1" << ok << 9600;
    QTest::newRow("even, 7 bits, 2 stop") << "9600,E,7,2" << ok << 9600;
    QTest::newRow("empty") << "" << bad << 9600;
    QTest::newRow("rate only") << "19200" << bad << 9600;
    QTest::newRow("three fields") << "19200,N,8" << bad << 9600;
    QTest::newRow("five fields") << "19200,N,8,1,1" << bad << 9600;
    QTest::newRow("rate 0") << "0,N,8,1" << bad << 9600;
    QTest::newRow("negative rate") << "-9600,N,8,1" << bad << 9600;
    QTest::newRow("rate letters") << "abc,N,8,1" << bad << 9600;
    QTest::newRow("parity X") << "19200,X,8,1" << bad << 9600;
    QTest::newRow("9 data bits") << "19200,N,9,1" << bad << 9600;
    QTest::newRow("4 data bits") << "19200,N,4,1" << bad << 9600;
    QTest::newRow("3 stop bits") << "19200,N,8,3" << bad << 9600;
    QTest::newRow("semicolons") << "19200;N;8;1" << bad << 9600;
}

void TstCommPort::settings()
{
    QFETCH(QString, text);
    QFETCH(CommError, result);
    QFETCH(qint32, baud);
    CommPort port;
    QCOMPARE(port.setSettings(QStringLiteral("9600,N,8,1")), CommError::None);
    QCOMPARE(port.setSettings(text), result);
    QCOMPARE(port.baudRate(), baud);
    QCOMPARE(port.settings(), result == CommError::None ? text : QStringLiteral("9600,N,8,1"));
}

void TstCommPort::settingsApplyToAnOpenPort()
{
    PtyPort line;
    QVERIFY(line.pty.ok());
    QCOMPARE(line.port.setPortOpen(true), CommError::None);
    QCOMPARE(line.pty.lineSpeed(), speed_t(B9600));
    QCOMPARE(line.port.setSettings(QStringLiteral("19200,N,8,1")), CommError::None);
    QCOMPARE(line.pty.lineSpeed(), speed_t(B19200));
    termios t{};
    tcgetattr(line.pty.masterFd(), &t);
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & PARENB, tcflag_t(0));
    QCOMPARE(t.c_cflag & CSTOPB, tcflag_t(0));
}

void TstCommPort::portNumberRange_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<CommError>("result");
    QTest::newRow("1") << 1 << CommError::None;
    QTest::newRow("16") << 16 << CommError::None;
    QTest::newRow("255") << 255 << CommError::None;
    QTest::newRow("0") << 0 << CommError::PortNumberOutOfRange;
    QTest::newRow("-3") << -3 << CommError::PortNumberOutOfRange;
    QTest::newRow("256") << 256 << CommError::PortNumberOutOfRange;
    QTest::newRow("70000") << 70000 << CommError::PortNumberOutOfRange;
}

void TstCommPort::portNumberRange()
{
    QFETCH(int, number);
    QFETCH(CommError, result);
    CommPort port;
    QCOMPARE(port.setCommPort(7), CommError::None);
    QCOMPARE(port.setCommPort(number), result);
    // The number read back is the one set; a refused number leaves the old one.
    QCOMPARE(port.commPort(), result == CommError::None ? number : 7);
}

void TstCommPort::portMapping_data()
{
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device"); // what COMn names afterwards

    QTest::newRow("COM4=/dev/ttyUSB0") << "COM4=/dev/ttyUSB0" << true << 4 << "/dev/ttyUSB0";
    QTest::newRow("lower case") << "com16=/dev/ttyACM1" << true << 16 << "/dev/ttyACM1";
    QTest::newRow("path with =") << "COM2=/tmp/a=b" << true << 2 << "/tmp/a=b";
    QTest::newRow("COM255") << "COM255=/dev/x" << true << 255 << "/dev/x";
    QTest::newRow("COM0") << "COM0=/dev/x" << false << 1 << "/dev/ttyS0";
    QTest::newRow("COM256") << "COM256=/dev/x" << false << 16 << "/dev/ttyS15";
    QTest::newRow("no device") << "COM4=" << false << 4 << "/dev/ttyS3";
    QTest::newRow("no number") << "COM=/dev/x" << false << 1 << "/dev/ttyS0";
    QTest::newRow("not COM") << "TTY4=/dev/x" << false << 4 << "/dev/ttyS3";
}

void TstCommPort::portMapping()
{
    QFETCH(QString, mapping);
    QFETCH(bool, accepted);
    QFETCH(int, number);
    QFETCH(QString, device);
    PortNames names;
    QCOMPARE(names.addMapping(mapping), accepted);
    QCOMPARE(names.device(number), device);
}

void TstCommPort::portMappingFromEnvironment()
{
    qputenv("PHCAL_COM7", "/dev/ttyUSB7");
    const PortNames names = PortNames::fromEnvironment();
    CommPort port; // takes the environment's names by default
    qunsetenv("PHCAL_COM7");
    QCOMPARE(names.device(7), QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(names.device(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(names.device(16), QStringLiteral("/dev/ttyS15"));
    port.setCommPort(7);
    QCOMPARE(port.deviceName(), QStringLiteral("/dev/ttyUSB7"));
}

void TstCommPort::openErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<CommError>("result");
    QTest::newRow("missing device") << "missing" << CommError::DeviceMissing;
    QTest::newRow("dangling link") << "dangling" << CommError::DeviceMissing;
    QTest::newRow("plain file") << "file" << CommError::Io;
    QTest::newRow("directory") << "directory" << CommError::Io;
}

void TstCommPort::openErrors()
{
    QFETCH(QString, kind);
    QFETCH(CommError, result);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ttyTEST"));
    if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
    } else if (kind == QLatin1String("file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a tty");
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ttyTEST")));
    }
    PortNames names;
    names.setDevice(5, path);
    CommPort port;
    port.setPortNames(names);
    QCOMPARE(port.setCommPort(5), CommError::None);
    QCOMPARE(port.deviceName(), path);
    QCOMPARE(port.setPortOpen(true), result);
    QVERIFY(!port.portOpen());
    QCOMPARE(port.lastOpenError(), result);
    QVERIFY(commErrorText(result, path).contains(path));
}

void TstCommPort::openWithoutPermission()
{
    // A device the user may not open: as root, file access is done under an unprivileged
    // identity for the open, since root passes every permission check.
    Pty pty;
    QVERIFY(pty.ok());
    const QByteArray slave = QFile::encodeName(pty.slavePath());
    QCOMPARE(::chmod(slave.constData(), 0), 0);
    PortNames names;
    names.setDevice(3, pty.slavePath());
    CommPort port;
    port.setPortNames(names);
    port.setCommPort(3);
    CommError result;
    {
        UnprivilegedScope scope;
        if (!scope.permissionsApply())
            QSKIP("cannot drop the root identity here, so permission bits are not enforced");
        result = port.setPortOpen(true);
    }
    QCOMPARE(result, CommError::PermissionDenied);
    QVERIFY(!port.portOpen());
    QVERIFY(commErrorText(result).contains(QLatin1String("dialout")));
}

QTEST_GUILESS_MAIN(TstCommPort)
#include "tst_commport.moc"
