// The program's way to the windows of its menu: they are in the windows library, loaded the
// first time one is opened, so that start-up loads neither it nor what only they use (Qt
// Charts and its OpenGL, Qt SQL). This test is linked as the program is.
#include "app/form/mainwindow.h"
#include "app/messageseam.h"
#include "app/windowslibrary.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

#include <memory>

namespace {

// The shared objects mapped into this process whose file name holds part.
bool mapped(const char *part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

// The file the code or data at address was loaded from.
QString loadedFrom(const void *address)
{
    Dl_info info{};
    return dladdr(address, &info) != 0 && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname)
                                                         : QString();
}

} // namespace

class TstWindowsLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    // In this order: a library once loaded stays for the life of the program.
    void startUpLoadsNone();
    void aMissingLibraryIsToldAndNothingOpens();
    void everyWindowComesFromTheLibrary_data();
    void everyWindowComesFromTheLibrary();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QList<Seam::Asked> m_asked;
};

void TstWindowsLibrary::init()
{
    Seam::setHandler([this](QWidget *, const Seam::Asked &a) {
        m_asked << a;
        return Seam::Answer{};
    });
    m_asked.clear();
    m_window = std::make_unique<MainWindow>(
        SettingsFile(m_dir.filePath(QStringLiteral("comm.set"))), PortNames());
    m_window->fields().setMessageShower([](const Message &) {});
    m_window->show();
    m_window->load();
}

void TstWindowsLibrary::cleanup()
{
    m_window.reset();
    Seam::setHandler({});
}

void TstWindowsLibrary::startUpLoadsNone()
{
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    for (const char *library : {"phcal-windows", "libQt6Charts", "libQt6OpenGL", "libQt6Sql"})
        QVERIFY2(!mapped(library), library);
    // The entries are offered all the same.
    QVERIFY(m_window->menu().offers(QStringLiteral("frmTrend")));
}

void TstWindowsLibrary::aMissingLibraryIsToldAndNothingOpens()
{
    const QString missing = m_dir.filePath(QStringLiteral("gone/phcal-windows.so"));
    WindowsLibrary::setPath(missing);
    QCOMPARE(m_window->menu().open(QStringLiteral("frmTrend")), nullptr);
    QCOMPARE(m_window->menu().window(QStringLiteral("frmTrend")), nullptr);
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked[0].message.warning);
    QVERIFY2(m_asked[0].message.text.contains(missing), qPrintable(m_asked[0].message.text));
    QVERIFY(!mapped("libQt6Charts"));
}

void TstWindowsLibrary::everyWindowComesFromTheLibrary_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("className");
    QTest::newRow("traffic") << "frmTraffic"
                             << "TrafficWindow";
    QTest::newRow("trend") << "frmTrend"
                           << "TrendWindow";
    QTest::newRow("calibration") << "frmCalibration"
                                 << "CalibrationWindow";
    QTest::newRow("records") << "frmRecords"
                             << "RecordsWindow";
    QTest::newRow("scan") << "frmScan"
                          << "ScanWindow";
    QTest::newRow("watch") << "frmWatch"
                           << "WatchWindow";
}

void TstWindowsLibrary::everyWindowComesFromTheLibrary()
{
    QFETCH(QString, window);
    QFETCH(QString, className);
    WindowsLibrary::setPath(QStringLiteral(PHCAL_WINDOWS_LIBRARY));
    QWidget *w = m_window->menu().open(window);
    QVERIFY(w);
    QCOMPARE(w->objectName(), window);
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QVERIFY(w->isVisible());
    QVERIFY(m_asked.isEmpty());
    // Its code is the library's, not the program's.
    QCOMPARE(loadedFrom(w->metaObject()), QStringLiteral(PHCAL_WINDOWS_LIBRARY));
    QVERIFY(mapped("libQt6Charts"));
}

QTEST_MAIN(TstWindowsLibrary)
#include "tst_windowslibrary.moc"
