/*
 * Checks that the main window and the windows opened from its menu end up wholly inside the
 * available area of the screen they are put on. main() writes the screen description to a
 * temporary file and names it in QT_QPA_PLATFORM before the application object exists, because the
 * platform plugin reads it while starting. A test row then picks a screen by name, moves a
 * MainWindow there, centres and shows it, and compares frame geometries. On the two smaller
 * screens the form must also be cut down and scroll.
 */
#include "app/calibration/calibrationwindow.h"
#include "app/fonts.h"
#include "app/form/formscroll.h"
#include "app/form/mainwindow.h"
#include "features/form/formlayout.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The windows on screens of several sizes: Qt's offscreen platform given three screens side by
// side (its configfile), one that holds the form, a netbook's 1024 x 600 and a 1600 x 1000
// screen at twice the scale (its logical DPI 192: 800 x 500 of the window's pixels, as
// QT_SCALE_FACTOR=2 makes it).

namespace {

// The x values chain the widths so that the screens do not overlap: 0, then 1920, then 1920 + 1024
// = 2944. The names are the keys that screenNamed() looks up.
constexpr char kScreens[] = R"({"screens": [
    {"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "small", "x": 1920, "y": 0, "width": 1024, "height": 600,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "scaled", "x": 2944, "y": 0, "width": 1600, "height": 1000,
     "logicalDpi": 192, "logicalBaseDpi": 96, "dpr": 1}]})";

// Gives nullptr for an unknown name, so callers verify the result before using it.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// The size of the whole form in pixels, menu bar included, as it is when nothing is cut off.
// Dividing as double lets qRound go to the nearest pixel where an integer division would drop the
// fraction.
QSize formSize(const MainWindow &w)
{
    return QSize(qRound(FormLayout::kWindowWidthTwips / double(FormLayout::kTwipsPerPixel)),
                 qRound(FormLayout::kWindowHeightTwips / double(FormLayout::kTwipsPerPixel)) +
                     w.menuHeight());
}

} // namespace

class TstScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void mainWindowInsideTheScreen_data();
    void mainWindowInsideTheScreen();
    void windowsOfTheMenuInsideTheScreen_data();
    void windowsOfTheMenuInsideTheScreen();

private:
    // Holds the settings of the whole run and is deleted with the test object.
    QTemporaryDir m_dir;
};

void TstScreens::initTestCase()
{
    installFontSubstitutions();
    QStandardPaths::setTestModeEnabled(true);
    // Has to come before the first QSettings object is made: setPath does not affect existing
    // ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // Fails early when the platform did not take the configuration file, before the rows look for
    // screens that are not there.
    QCOMPARE(QGuiApplication::screens().size(), 3);
}

void TstScreens::mainWindowInsideTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("1920 x 1080") << "wide" << false;
    QTest::newRow("1024 x 600") << "small" << true;
    QTest::newRow("1600 x 1000 at twice the scale") << "scaled" << true;
}

void TstScreens::mainWindowInsideTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(bool, scrolls);
    QScreen *s = screenNamed(screen);
    QVERIFY(s);
    MainWindow w(SettingsFile(m_dir.filePath(QStringLiteral("comm.set"))), PortNames());
    w.setScreen(s);
    // Positions are global over the three screens, so "scaled" starts at 2944, 0 and not at the
    // origin.
    w.move(s->geometry().topLeft());
    w.centre();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.screen(), s);
    const QRect area = s->availableGeometry();
    // Polled, since the window's final place may arrive through the event loop after it is
    // exposed.
    QTRY_VERIFY2(area.contains(w.frameGeometry()), qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                                                  .arg(w.frameGeometry().width())
                                                                  .arg(w.frameGeometry().height())
                                                                  .arg(w.frameGeometry().x())
                                                                  .arg(w.frameGeometry().y())));
    // Fixed in size, no maximise button, wherever it is.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.formScroll().scrolls(), scrolls);
    if (!scrolls) {
        QCOMPARE(w.size(), formSize(w));
        return;
    }
    QVERIFY(w.width() < formSize(w).width() || w.height() < formSize(w).height());
    // The form's geometry is the seed's inside the window: the controls keep their places
    // relative to each other, and the menu bar stays on top.
    QWidget *dump = w.control(QStringLiteral("txtState"));
    QWidget *station = w.control(QStringLiteral("txtStationID"));
    // Distance between the two controls before scrolling, compared again once the form has moved.
    const QPoint apart = dump->mapTo(&w, QPoint()) - station->mapTo(&w, QPoint());
    // A control beyond the window's edge is scrolled into view when it takes the focus.
    w.activateWindow();
    // A widget in an inactive window does not get the focus yet, and without it nothing would
    // scroll.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    dump->setFocus();
    QTRY_VERIFY(w.formScroll().offset().y() > 0);
    const QRect shown(dump->mapTo(&w, QPoint()), dump->size());
    QVERIFY(shown.top() >= w.menuHeight());
    // QRect::bottom() is top + height - 1, so "less than the height" means the last pixel row is
    // still visible.
    QVERIFY(shown.bottom() < w.height());
    QCOMPARE(dump->mapTo(&w, QPoint()) - station->mapTo(&w, QPoint()), apart);
    QCOMPARE(w.menu().menuBar()->geometry().topLeft(), QPoint(0, 0));
}

void TstScreens::windowsOfTheMenuInsideTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("window");
    for (const char *screen : {"wide", "small", "scaled"})
        for (const char *window : {"frmCalibration", "frmRecords", "frmTraffic", "frmTrend"})
            QTest::newRow((QByteArray(window) + " on " + screen).constData())
                << QString::fromLatin1(screen) << QString::fromLatin1(window);
}

void TstScreens::windowsOfTheMenuInsideTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QString, window);
    QScreen *s = screenNamed(screen);
    QVERIFY(s);
    // Drops what an earlier row left in the default settings, so the first opening does not depend
    // on row order.
    QSettings().clear();
    MainWindow w(SettingsFile(m_dir.filePath(QStringLiteral("comm.set"))), PortNames());
    w.setScreen(s);
    w.move(s->geometry().topLeft());
    w.centre();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *opened = w.menu().open(window);
    QVERIFY(opened);
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    QTRY_VERIFY(s->availableGeometry().contains(opened->frameGeometry()));
    // Closed at the screen's bottom edge and opened again: back inside.
    opened->close();
    // The cast gives null for the other windows. For this one the assistant has to have stopped
    // completely before the window is opened again.
    if (auto *assistant = qobject_cast<CalibrationWindow *>(opened))
        QTRY_VERIFY(!assistant->assistant().running() && !assistant->assistant().ending());
    // Puts the top edge 10 pixels above the area's last row, so nearly the whole window hangs
    // below the screen.
    opened->move(s->availableGeometry().bottomLeft() - QPoint(0, 10));
    // The checks below go on using the first pointer, so they also require that reopening shows
    // the same object.
    w.menu().open(window);
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    QTRY_VERIFY(s->availableGeometry().contains(opened->frameGeometry()));
    opened->close();
}

int main(int argc, char *argv[])
{
    // Declared before the application, hence destroyed after it: the file outlasts its reader.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) || f.write(kScreens) < 0)
        return 1;
    // Flushes the buffered text to disk before the plugin reads it.
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TstScreens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screens.moc"
