// Start-up from comm.set, the port-selected action and save settings, driven through the
// headless form against real pseudo-terminals; and comm.set that cannot be written.

#include "features/form/controller.h"
#include "features/form/headlessform.h"
#include "fixtures/pty.h"
#include "sim/linespeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kStartupTitle = QStringLiteral("VUNO系统出错提示");
const QString kSaved = QStringLiteral("串口设置保存成功");
const QString kSavedTitle = QStringLiteral("系统提示");
const QString kPortInUse = QStringLiteral("所选的串行端口已被其他设备所使用!");
const QString kInfoTitle = QStringLiteral("系统信息");
const QString kSelectPort = QStringLiteral("请选择端口");
const QString kNotSaved = QStringLiteral("串口设置未能保存：");

QString startupFailure(int port)
{
    return QStringLiteral("请检查串口端口,串口端口%1无法打开!").arg(port);
}

QByteArray fileContent(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// What the program wrote to the line: QSerialPort sends from the event loop, so it runs while
// waiting for n bytes.
QByteArray written(Pty &pty, int n)
{
    QByteArray out;
    const bool enough = QTest::qWaitFor(
        [&] {
            out += pty.read(1, 10);
            return out.size() >= n;
        },
        5000);
    Q_UNUSED(enough);
    return out;
}

// The program's folder in a temporary folder, a pseudo-terminal behind one port number, and
// every other port number mapped to a device that does not exist (no real port is touched).
struct Rig {
    QTemporaryDir tmp;
    QString appDir;
    Pty pty;
    PortNames names;
    HeadlessForm form;
    std::unique_ptr<Controller> controller;

    explicit Rig(int mappedPort = 3)
    {
        appDir = tmp.filePath(QStringLiteral("app"));
        QDir().mkpath(appDir);
        for (int n = 1; n <= 16; ++n)
            names.setDevice(n, tmp.filePath(QStringLiteral("absent-COM%1").arg(n)));
        names.setDevice(mappedPort, pty.slavePath());
    }
    QString settingsPath() const { return QDir(appDir).filePath(QStringLiteral("comm.set")); }
    Controller &start()
    {
        controller = std::make_unique<Controller>(form, SettingsFile(settingsPath()), names);
        controller->load();
        return *controller;
    }
    CommPort &port() { return controller->MSComm1(); }
    bool commReady() { return controller->state().CommReady; }
    void select(const char *list, int index) { form.selectEntry(list, index); }
};

// Whether the code under test opens a FIFO, for reading (watched with O_WRONLY) or for writing
// (O_RDONLY): a thread opens the FIFO's other end, which returns once someone opens this one.
class FifoOpenWatch {
public:
    FifoOpenWatch(const QString &path, int otherEnd) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this, otherEnd] {
            const int fd = ::open(m_path.constData(), otherEnd | O_CLOEXEC);
            if (!m_releasing)
                m_opened = true;
            if (fd >= 0)
                ::close(fd);
            m_done = true;
        });
        m_otherEnd = otherEnd;
    }
    ~FifoOpenWatch() { opened(); }
    // Ends the watch: whether the FIFO was opened meanwhile.
    bool opened()
    {
        if (m_thread.joinable()) {
            m_releasing = true;
            const int mine = (m_otherEnd & O_ACCMODE) == O_WRONLY ? O_RDONLY : O_WRONLY;
            while (!m_done) {
                const int fd = ::open(m_path.constData(), mine | O_NONBLOCK | O_CLOEXEC);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (fd >= 0)
                    ::close(fd);
            }
            m_thread.join();
        }
        return m_opened;
    }

private:
    QByteArray m_path;
    int m_otherEnd = 0;
    std::thread m_thread;
    std::atomic<bool> m_releasing{false};
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_done{false};
};

// Puts a thing that is no regular file where comm.set should be: a FIFO, a link to a device,
// a socket (held open by the returned descriptor, or -1).
int putInPlace(const QString &kind, const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(p.constData(), 0644) == 0 ? -1 : -2;
    if (kind == QLatin1String("device"))
        return ::symlink("/dev/null", p.constData()) == 0 ? -1 : -2;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    qstrncpy(addr.sun_path, p.constData(), sizeof addr.sun_path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return -2;
    return fd;
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

mode_t kindAt(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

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
        if (m_dropped && (seteuid(0) != 0 || setegid(0) != 0))
            qFatal("cannot take back the root identity");
    }
    bool permissionsApply() const { return geteuid() != 0; }

private:
    bool m_dropped = false;
};

} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void windowUsableAfterStartupFailure();
    void saveSettings_data();
    void saveSettings();
    void saveSettingsWithoutPort();
    void saveSettingsPortHeldElsewhere();
    void portSelectedReopensSilently();
    void portSelectedSilentWhenDeviceMissing();
    void portSelectedWithoutPort();
    void saveFails_data();
    void saveFails();
    void settingsRemovedWhileRunning_data();
    void settingsRemovedWhileRunning();
    void installedProgramKeepsItsDefault();
    void ownFileUnderUmask000();
    void settingsNotAFile_data();
    void settingsNotAFile();
    void settingsFileLocation();
};

void TstStartup::load_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no comm.set at all
    QTest::addColumn<int>("mapped");         // the port number behind the pseudo-terminal
    QTest::addColumn<QString>("message");    // empty: no box
    QTest::addColumn<bool>("open");          // port open and CommReady set
    QTest::addColumn<int>("combo1");         // selected entry, -1 none
    QTest::addColumn<int>("combo2");
    QTest::addColumn<qint32>("rate"); // in force when open
    QTest::addColumn<QString>("stationID");

    const QString none;
    QTest::newRow("3,9600") << QByteArray("3,9600\r\n") << 3 << none << true << 2 << 1 << 9600
                            << "1";
    QTest::newRow("3,19200 without line end")
        << QByteArray("3,19200") << 3 << none << true << 2 << 3 << 19200 << "1";
    QTest::newRow("line separated")
        << QByteArray("3\r\n14400\r\n") << 3 << none << true << 2 << 2 << 14400 << "1";
    QTest::newRow("blanks around")
        << QByteArray(" 3 , 4800 \r\n") << 3 << none << true << 2 << 0 << 4800 << "1";
    QTest::newRow("16,4800") << QByteArray("16,4800\r\n") << 16 << none << true << 15 << 0 << 4800
                             << "1";
    QTest::newRow("2,0") << QByteArray("2,0\r\n") << 2 << none << true << 1 << 1 << 9600 << "1";
    // Fractional fields are rounded, a half to the even neighbour.
    QTest::newRow("3.6,9600") << QByteArray("3.6,9600\r\n") << 4 << none << true << 3 << 1 << 9600
                              << "1";
    QTest::newRow("2.5,9600") << QByteArray("2.5,9600\r\n") << 2 << none << true << 1 << 1 << 9600
                              << "1";
    QTest::newRow("3,9599.5") << QByteArray("3,9599.5\r\n") << 3 << none << true << 2 << 1 << 9600
                              << "1";
    QTest::newRow("rate in no entry")
        << QByteArray("3,1200\r\n") << 3 << none << true << 2 << -1 << 1200 << "1";
    QTest::newRow("20,9600") << QByteArray("20,9600\r\n") << 3 << none << false << -1 << 1 << 0
                             << "1";
    QTest::newRow("missing file") << QByteArray() << 3 << startupFailure(0) << false << -1 << -1
                                  << 0 << "2";
    QTest::newRow("abc") << QByteArray("abc") << 3 << startupFailure(0) << false << -1 << -1 << 0
                         << "2";
    QTest::newRow("empty") << QByteArray("") << 3 << startupFailure(0) << false << -1 << -1 << 0
                           << "2";
    QTest::newRow("port only") << QByteArray("4") << 3 << startupFailure(4) << false << -1 << -1
                               << 0 << "2";
    QTest::newRow("70000,9600") << QByteArray("70000,9600") << 3 << startupFailure(0) << false << -1
                                << -1 << 0 << "2";
    QTest::newRow("3,70000") << QByteArray("3,70000") << 3 << startupFailure(3) << false << -1 << -1
                             << 0 << "2";
    QTest::newRow("3,abc") << QByteArray("3,abc") << 3 << startupFailure(3) << false << -1 << -1
                           << 0 << "2";
    QTest::newRow("1e309,9600") << QByteArray("1e309,9600") << 3 << startupFailure(0) << false << -1
                                << -1 << 0 << "2";
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe,\x01", 5) << 3 << startupFailure(0) << false
                            << -1 << -1 << 0 << "2";
    QTest::newRow("-3,9600") << QByteArray("-3,9600") << 3 << startupFailure(-3) << false << -1
                             << -1 << 0 << "1";
    QTest::newRow("0,9600") << QByteArray("0,9600") << 3 << startupFailure(0) << false << -1 << -1
                            << 0 << "1";
    QTest::newRow("3,-9600") << QByteArray("3,-9600") << 3 << startupFailure(3) << false << -1 << -1
                             << 0 << "1";
}

void TstStartup::load()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mapped);
    QFETCH(QString, message);
    QFETCH(bool, open);
    QFETCH(int, combo1);
    QFETCH(int, combo2);
    QFETCH(qint32, rate);
    QFETCH(QString, stationID);

    Rig rig(mapped);
    QVERIFY(rig.pty.ok());
    if (!content.isNull())
        QVERIFY(writeFile(rig.settingsPath(), content));
    rig.start();

    QVERIFY(rig.form.pictureShowVisible());
    if (message.isEmpty()) {
        QVERIFY(rig.form.messages().isEmpty());
    } else {
        QCOMPARE(rig.form.messages().size(), 1);
        QCOMPARE(rig.form.messages()[0].text, message);
        QCOMPARE(rig.form.messages()[0].title, kStartupTitle);
        QVERIFY(!rig.form.messages()[0].warning);
    }
    QCOMPARE(rig.port().portOpen(), open);
    QCOMPARE(rig.commReady(), open);
    QCOMPARE(rig.form.listIndex("Combo1"), combo1);
    if (combo1 >= 0)
        QCOMPARE(rig.form.text("Combo1"), QStringLiteral("COM%1").arg(mapped));
    QCOMPARE(rig.form.listIndex("Combo2"), combo2);
    if (combo2 >= 0)
        QCOMPARE(rig.form.text("Combo2"), QString::number(rate ? rate : 9600));
    QCOMPARE(rig.form.text("txtStationID"), stationID);
    if (open) {
        QCOMPARE(rig.port().baudRate(), rate);
        if (termiosSpeed(rate))
            QCOMPARE(rig.pty.lineSpeed(), termiosSpeed(rate));
        // OpenOnComm: every single byte raises a receive event.
        QCOMPARE(rig.port().rThreshold(), 1);
    }
}

void TstStartup::windowUsableAfterStartupFailure()
{
    Rig rig;
    QVERIFY(rig.pty.ok());
    rig.start();
    QCOMPARE(rig.form.takeMessages(), QStringList{startupFailure(0)});
    QVERIFY(!rig.commReady());

    // The operator picks a port: it opens.
    rig.select("Combo1", 2);
    rig.controller->listSelected("Combo1");
    QVERIFY(rig.port().portOpen());
    QVERIFY(rig.commReady());
    // And saves: the file now exists.
    rig.select("Combo2", 1);
    QVERIFY(rig.controller->click("cmdCom"));
    QCOMPARE(rig.form.takeMessages(), QStringList{kSaved});
    QCOMPARE(fileContent(rig.settingsPath()), QByteArray("3,9600\r\n"));
}

void TstStartup::saveSettings_data()
{
    QTest::addColumn<int>("combo2"); // -1: text typed, no entry chosen
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint32>("rate");

    QTest::newRow("4800") << 0 << QString() << 4800;
    QTest::newRow("9600") << 1 << QString() << 9600;
    QTest::newRow("14400") << 2 << QString() << 14400;
    QTest::newRow("19200") << 3 << QString() << 19200;
    QTest::newRow("typed 9600, none chosen") << -1 << "9600" << 4800;
    QTest::newRow("typed garbage, none chosen") << -1 << "fast" << 4800;
}

void TstStartup::saveSettings()
{
    QFETCH(int, combo2);
    QFETCH(QString, typed);
    QFETCH(qint32, rate);

    Rig rig;
    QVERIFY(rig.pty.ok());
    QVERIFY(writeFile(rig.settingsPath(), "20,19200\r\n"));
    rig.start();
    QVERIFY(rig.form.messages().isEmpty());
    QVERIFY(!rig.port().portOpen());

    rig.select("Combo1", 2);
    rig.select("Combo2", combo2);
    if (combo2 < 0)
        rig.form.setText("Combo2", typed);
    QVERIFY(rig.controller->click("cmdCom"));

    QCOMPARE(rig.form.messages().size(), 1);
    QCOMPARE(rig.form.messages()[0].text, kSaved);
    QCOMPARE(rig.form.messages()[0].title, kSavedTitle);
    QVERIFY(!rig.form.messages()[0].warning);
    QCOMPARE(fileContent(rig.settingsPath()), QByteArray("3,") + QByteArray::number(rate) + "\r\n");
    QVERIFY(rig.port().portOpen());
    QVERIFY(rig.commReady());
    QCOMPARE(rig.port().baudRate(), rate);
    if (termiosSpeed(rate))
        QCOMPARE(rig.pty.lineSpeed(), termiosSpeed(rate));
    QCOMPARE(rig.controller->startup().CommNum, qint16(3));
    QCOMPARE(rig.controller->startup().CommRate, qint16(rate));
}

void TstStartup::saveSettingsWithoutPort()
{
    Rig rig;
    QVERIFY(writeFile(rig.settingsPath(), "20,9600\r\n"));
    rig.start();
    QCOMPARE(rig.form.listIndex("Combo1"), -1);
    rig.form.setText("Combo1", QStringLiteral("COM3")); // typed, not chosen
    QVERIFY(rig.controller->click("cmdCom"));
    QCOMPARE(rig.form.messages().size(), 1);
    QCOMPARE(rig.form.messages()[0].text, kSelectPort);
    QVERIFY(rig.form.messages()[0].title.isEmpty());
    QCOMPARE(fileContent(rig.settingsPath()), QByteArray("20,9600\r\n"));
    QVERIFY(!rig.port().portOpen());
}

void TstStartup::saveSettingsPortHeldElsewhere()
{
    // The port of start-up is open and ready; the operator then chooses a port that another
    // program holds.
    Rig rig;
    QVERIFY(rig.pty.ok());
    Pty held;
    QVERIFY(held.ok());
    rig.names.setDevice(5, held.slavePath());
    QVERIFY(writeFile(rig.settingsPath(), "3,9600\r\n"));
    rig.start();
    QVERIFY(rig.commReady());

    CommPort other;
    PortNames otherNames;
    otherNames.setDevice(5, held.slavePath());
    other.setPortNames(otherNames);
    other.setCommPort(5);
    QCOMPARE(other.setPortOpen(true), CommError::None);

    rig.select("Combo1", 4);
    rig.select("Combo2", 3);
    QVERIFY(rig.controller->click("cmdCom"));

    QVERIFY(!rig.port().portOpen());
    QVERIFY(!rig.commReady());
    QCOMPARE(fileContent(rig.settingsPath()), QByteArray("5,19200\r\n"));
    QCOMPARE(rig.form.messages().size(), 1);
    QCOMPARE(rig.form.messages()[0].text, kPortInUse);
    QCOMPARE(rig.form.messages()[0].title, kInfoTitle);
    QVERIFY(rig.form.messages()[0].warning);
    // The indicator says why.
    QVERIFY(rig.form.toolTip("imgNotConnected").contains(QLatin1String("in use")));
    QVERIFY(other.portOpen());
}

void TstStartup::portSelectedReopensSilently()
{
    Rig rig;
    QVERIFY(rig.pty.ok());
    Pty second;
    QVERIFY(second.ok());
    rig.names.setDevice(5, second.slavePath());
    QVERIFY(writeFile(rig.settingsPath(), "3,9600\r\n"));
    rig.start();
    QVERIFY(rig.port().portOpen());

    // The rate comes from comm.set's value, not from Combo2.
    rig.select("Combo2", 3);
    rig.select("Combo1", 4);
    rig.controller->listSelected("Combo1");

    QVERIFY(rig.form.messages().isEmpty());
    QVERIFY(rig.port().portOpen());
    QVERIFY(rig.commReady());
    QCOMPARE(rig.port().deviceName(), second.slavePath());
    QCOMPARE(rig.controller->startup().CommNum, qint16(5));
    QCOMPARE(second.lineSpeed(), speed_t(B9600));
    QCOMPARE(rig.port().rThreshold(), 1);
    QCOMPARE(fileContent(rig.settingsPath()), QByteArray("3,9600\r\n"));

    // The first device was let go, the second is held.
    PortNames names;
    names.setDevice(1, rig.pty.slavePath());
    names.setDevice(2, second.slavePath());
    CommPort probe;
    probe.setPortNames(names);
    probe.setCommPort(2);
    QCOMPARE(probe.setPortOpen(true), CommError::DeviceBusy);
    probe.setCommPort(1);
    QCOMPARE(probe.setPortOpen(true), CommError::None);

    // Bytes on the new line reach the window.
    const qint32 before = rig.controller->state().RecvCount;
    QVERIFY(second.write("\x01"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->state().RecvCount, before + 1, 5000);
}

void TstStartup::portSelectedSilentWhenDeviceMissing()
{
    Rig rig;
    QVERIFY(writeFile(rig.settingsPath(), "3,9600\r\n"));
    rig.start();
    QVERIFY(rig.port().portOpen());
    rig.select("Combo1", 6); // COM7: no such device
    rig.controller->listSelected("Combo1");
    QVERIFY(rig.form.messages().isEmpty());
    QVERIFY(!rig.port().portOpen());
    // A port that stayed closed is not ready, and the red lamp says why.
    QVERIFY(!rig.commReady());
    rig.form.showIndicator(Indicator::Yellow);
    rig.controller->listSelected("Combo1");
    QCOMPARE(rig.form.indicator(), Indicator::NotConnected);
    QVERIFY(rig.form.toolTip("imgNotConnected").contains(QLatin1String("does not exist")));
}

void TstStartup::portSelectedWithoutPort()
{
    Rig rig;
    QVERIFY(writeFile(rig.settingsPath(), "3,9600\r\n"));
    rig.start();
    QVERIFY(rig.port().portOpen());
    rig.select("Combo1", -1);
    rig.controller->listSelected("Combo1");
    QCOMPARE(rig.form.takeMessages(), QStringList{kSelectPort});
    QVERIFY(!rig.port().portOpen()); // it was closed first
}

void TstStartup::saveFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder not writable") << "readonly";
    QTest::newRow("folder is a file") << "notdir";
    QTest::newRow("disk full") << "full";
}

void TstStartup::saveFails()
{
    QFETCH(QString, kind);
    Rig rig;
    QVERIFY(rig.pty.ok());
    QString path = rig.settingsPath();
    bool mounted = false;
    auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(rig.appDir).constData(), MNT_DETACH);
    });
    if (kind == QLatin1String("notdir")) {
        // Where the folder should be there is a file.
        QVERIFY(writeFile(rig.tmp.filePath(QStringLiteral("file")), "x"));
        path = rig.tmp.filePath(QStringLiteral("file/comm.set"));
    } else if (kind == QLatin1String("full")) {
        const QByteArray dir = QFile::encodeName(rig.appDir);
        if (::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=16k") != 0)
            QSKIP("cannot mount a small tmpfs here, so a full disk is not tested");
        mounted = true;
    }
    if (kind != QLatin1String("notdir"))
        QVERIFY(writeFile(path, "3,9600\r\n"));
    const QByteArray before = fileContent(path);

    // A folder the user may not write to: the program runs unprivileged from the start, as an
    // operator's program would (root passes every permission check).
    std::unique_ptr<UnprivilegedScope> unprivileged;
    if (kind == QLatin1String("readonly")) {
        QCOMPARE(::chmod(QFile::encodeName(rig.pty.slavePath()).constData(), 0666), 0);
        QCOMPARE(::chmod(QFile::encodeName(rig.tmp.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(rig.appDir).constData(), 0555), 0);
        unprivileged = std::make_unique<UnprivilegedScope>();
        if (!unprivileged->permissionsApply())
            QSKIP("cannot drop the root identity here, so folder permissions do not apply");
    }
    rig.controller = std::make_unique<Controller>(rig.form, SettingsFile(path), rig.names);
    rig.controller->load();
    // Where there is no folder there is no file either: start-up fails as for a missing file.
    const bool noFile = kind == QLatin1String("notdir");
    QCOMPARE(rig.form.takeMessages(), noFile ? QStringList{startupFailure(0)} : QStringList{});
    QCOMPARE(rig.port().portOpen(), !noFile);

    if (kind == QLatin1String("full")) {
        // Fill what is left of the disk.
        QFile filler(QDir(rig.appDir).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    rig.select("Combo1", 2);
    rig.select("Combo2", 3);
    QVERIFY(rig.controller->click("cmdCom"));
    unprivileged.reset();
    ::chmod(QFile::encodeName(rig.appDir).constData(), 0755);

    // One box that says what failed and where; no success reported.
    QCOMPARE(rig.form.messages().size(), 1);
    const HeadlessForm::Message box = rig.form.messages()[0];
    QVERIFY2(box.text.startsWith(kNotSaved), qPrintable(box.text));
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QCOMPARE(box.title, kInfoTitle);
    QVERIFY(box.warning);
    // The old file is whole, and no temporary file is left beside it.
    QCOMPARE(fileContent(path), before);
    if (kind != QLatin1String("notdir")) {
        QStringList left = QDir(rig.appDir).entryList(QDir::Files);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{QStringLiteral("comm.set")});
    }
    // The window works on: the port is open at the chosen rate.
    QVERIFY(rig.port().portOpen());
    QVERIFY(rig.commReady());
    QCOMPARE(rig.pty.lineSpeed(), speed_t(B19200));
    QVERIFY(rig.controller->click("comDoOnce"));
    QCOMPARE(written(rig.pty, 8).size(), 8);
}

void TstStartup::settingsRemovedWhileRunning_data()
{
    QTest::addColumn<bool>("folderToo");
    QTest::newRow("file removed") << false;
    QTest::newRow("folder removed") << true;
}

void TstStartup::settingsRemovedWhileRunning()
{
    QFETCH(bool, folderToo);
    Rig rig;
    QVERIFY(rig.pty.ok());
    QVERIFY(writeFile(rig.settingsPath(), "3,9600\r\n"));
    rig.start();
    QVERIFY(rig.port().portOpen());

    if (folderToo)
        QVERIFY(QDir(rig.appDir).removeRecursively());
    else
        QVERIFY(QFile::remove(rig.settingsPath()));

    // Requests go on.
    QVERIFY(rig.controller->click("comDoOnce"));
    QCOMPARE(written(rig.pty, 8).size(), 8);
    QVERIFY(rig.form.messages().isEmpty());

    // Saving writes the file anew.
    rig.select("Combo1", 2);
    rig.select("Combo2", 0);
    QVERIFY(rig.controller->click("cmdCom"));
    QCOMPARE(rig.form.takeMessages(), QStringList{kSaved});
    QCOMPARE(fileContent(rig.settingsPath()), QByteArray("3,4800\r\n"));
    QVERIFY(rig.commReady());
}

void TstStartup::installedProgramKeepsItsDefault()
{
    // An installed program reads the default beside it until the operator's own file exists,
    // and saves only the operator's file.
    Rig rig;
    QVERIFY(rig.pty.ok());
    const QString beside = rig.settingsPath();
    const QString own = rig.tmp.filePath(QStringLiteral("config/phcal/comm.set"));
    QVERIFY(writeFile(beside, "3,19200\r\n"));
    rig.controller = std::make_unique<Controller>(rig.form, SettingsFile(own, beside), rig.names);
    rig.controller->load();
    QVERIFY(rig.form.messages().isEmpty());
    QVERIFY(rig.port().portOpen());
    QCOMPARE(rig.port().baudRate(), 19200);

    rig.select("Combo2", 1);
    QVERIFY(rig.controller->click("cmdCom"));
    QCOMPARE(rig.form.takeMessages(), QStringList{kSaved});
    QCOMPARE(fileContent(own), QByteArray("3,9600\r\n"));
    QCOMPARE(fileContent(beside), QByteArray("3,19200\r\n"));
    QCOMPARE(SettingsFile(own, beside).read().values.CommRate, qint16(9600));
}

void TstStartup::ownFileUnderUmask000()
{
    // The configuration folder and comm.set the window makes are its user's alone, whatever
    // the umask; a file that is there keeps its modes.
    const mode_t was = ::umask(0);
    auto restore = qScopeGuard([was] { ::umask(was); });
    Rig rig;
    QVERIFY(rig.pty.ok());
    QCOMPARE(::chmod(QFile::encodeName(rig.tmp.path()).constData(), 0755), 0);
    const QString config = rig.tmp.filePath(QStringLiteral("config"));
    const QString own = config + QStringLiteral("/phcal/comm.set");
    QVERIFY(writeFile(rig.settingsPath(), "3,19200\r\n"));
    rig.controller =
        std::make_unique<Controller>(rig.form, SettingsFile(own, rig.settingsPath()), rig.names);
    rig.controller->load();
    QVERIFY(rig.controller->click("cmdCom"));
    QCOMPARE(rig.form.takeMessages(), QStringList{kSaved});
    QCOMPARE(modeOf(config), 0700);
    QCOMPARE(modeOf(config + QStringLiteral("/phcal")), 0700);
    QCOMPARE(modeOf(own), 0600);
    // The operator's own choice of modes stays.
    QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0640), 0);
    QVERIFY(rig.controller->click("cmdCom"));
    QCOMPARE(rig.form.takeMessages(), QStringList{kSaved});
    QCOMPARE(modeOf(own), 0640);
}

void TstStartup::settingsNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words"); // what stands there, as the reason says
    QTest::newRow("a FIFO") << "fifo"
                            << "a FIFO";
    QTest::newRow("a link to a device") << "device"
                                        << "a device";
    QTest::newRow("a socket") << "socket"
                              << "a socket";
}

void TstStartup::settingsNotAFile()
{
    // Nothing that is no regular file is opened as comm.set: start-up fails at once as for a
    // file that cannot be read, and 保存设置 says it could not save, the thing left in place.
    QFETCH(QString, kind);
    QFETCH(QString, words);
    Rig rig;
    QVERIFY(rig.pty.ok());
    const QString path = rig.settingsPath();
    const int socket = putInPlace(kind, path);
    QVERIFY(socket != -2);
    auto closeSocket = qScopeGuard([socket] {
        if (socket >= 0)
            ::close(socket);
    });
    const mode_t before = kindAt(path);

    std::unique_ptr<FifoOpenWatch> readers;
    if (kind == QLatin1String("fifo"))
        readers = std::make_unique<FifoOpenWatch>(path, O_WRONLY);
    rig.start();
    QCOMPARE(rig.form.takeMessages(), QStringList{startupFailure(0)});
    QVERIFY(!rig.port().portOpen());
    if (readers)
        QVERIFY2(!readers->opened(), "start-up opened the FIFO");
    const CommSettingsRead read = SettingsFile(path).read();
    QCOMPARE(int(read.error.kind), int(SettingsError::Kind::NotAFile));
    QCOMPARE(read.error.describe(),
             QStringLiteral("%1 is %2, not a regular file; put a file there or remove it")
                 .arg(path, words));

    std::unique_ptr<FifoOpenWatch> writers;
    if (kind == QLatin1String("fifo"))
        writers = std::make_unique<FifoOpenWatch>(path, O_RDONLY);
    rig.select("Combo1", 2);
    QVERIFY(rig.controller->click("cmdCom"));
    const QStringList boxes = rig.form.takeMessages();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(kNotSaved) && boxes[0].contains(read.error.describe()),
             qPrintable(boxes[0]));
    if (writers)
        QVERIFY2(!writers->opened(), "保存设置 opened the FIFO");
    QCOMPARE(kindAt(path), before);
    QVERIFY(QFileInfo(path).isSymLink() == (kind == QLatin1String("device")));
    // The port was opened all the same.
    QVERIFY(rig.port().portOpen());
}

void TstStartup::settingsFileLocation()
{
    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("usr/bin"));
    const QString config = tmp.filePath(QStringLiteral("home/.config"));
    QVERIFY(QDir().mkpath(bin));

    // Installed: nothing beside the program, so the user's file, read first from the default.
    const SettingsFile installed = SettingsFile::locate(bin, config);
    QCOMPARE(installed.path(), config + QStringLiteral("/phcal/comm.set"));
    QCOMPARE(installed.fallbackReadPath(),
             tmp.filePath(QStringLiteral("usr/share/phcal/comm.set")));
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("usr/share/phcal"))));
    QVERIFY(writeFile(installed.fallbackReadPath(), "4,19200\r\n"));
    QCOMPARE(installed.read().values.CommNum, qint16(4));

    // A program that carries a writable comm.set keeps using it.
    QVERIFY(writeFile(bin + QStringLiteral("/comm.set"), "2,9600\r\n"));
    const SettingsFile carried = SettingsFile::locate(bin, config);
    QCOMPARE(carried.path(), bin + QStringLiteral("/comm.set"));
    QCOMPARE(carried.read().values.CommNum, qint16(2));
}

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
