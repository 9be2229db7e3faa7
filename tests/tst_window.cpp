/*
 * Drives the real main window with synthesised keys and clicks and checks what an operator would
 * see of it, from geometry and fonts to lamps, tooltips and message boxes. A test fills in a Rig's
 * port names and comm.set as it needs, then calls open(), which builds and shows the window;
 * load() is a separate step that runs start-up, so tests without it see the window as designed.
 * The far end is a pseudo-terminal answered by hand or a simulator process. Replies arrive through
 * the event loop, so their effects are waited for. Message boxes are normally recorded instead of
 * shown.
 */
#include "app/fonts.h"
#include "app/form/linewidget.h"
#include "app/form/mainwindow.h"
#include "app/stream/trafficwindow.h"
#include "features/bus/sensorprobe.h"
#include "features/form/formlayout.h"
#include "features/form/lineuse.h"
#include "features/form/vendor.h"
#include "features/stream/traffichistory.h"
#include "fixtures/pty.h"
#include "fixtures/simprocess.h"
#include "translations/language.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <memory>

namespace {

using Message = QtWindowFields::Message;

// A window on a settings file of its own, recording every message box it shows.
struct Rig {
    // Declared before the window and therefore destroyed after it: the folder with comm.set is
    // removed once the window that uses it is gone.
    QTemporaryDir dir;
    // Decides which device a port number reaches. The tests enter a pseudo-terminal or simulator
    // here before open(), which hands the table to the window.
    PortNames names;
    std::unique_ptr<MainWindow> window;
    // Filled by the shower that open() installs, in the order the boxes were asked for. Tests that
    // look for a second message clear it in between.
    QList<Message> messages;

    QString settingsPath() const { return dir.filePath(QStringLiteral("comm.set")); }

    // To be called before load(), which reads the file. The file is closed, and its content thus
    // written out, as f leaves scope. A failing QVERIFY here ends this helper alone: the test is
    // marked as failed but its body runs on.
    void writeSettings(const QByteArray &content) const
    {
        QFile f(settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Builds and shows the window but does not run its start-up; that is load(), called by the
    // tests that need it. A test can so look at the designed texts first.
    void open()
    {
        window = std::make_unique<MainWindow>(SettingsFile(settingsPath()), names);
        // A real box would run an event loop of its own and wait for an operator, so the message
        // is stored instead. The lambda holds this Rig's address: a Rig must stay where it is once
        // opened.
        window->fields().setMessageShower([this](const Message &m) { messages.append(m); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Takes the form's own spelling, index included, as in "txtValue(0)".
    QWidget *w(const char *name) const { return window->control(QString::fromUtf8(name)); }
    // Gives null when the control is of another class than T, since qobject_cast does; the callers
    // name a class they know the control to have.
    template <typename T> T *as(const char *name) const { return qobject_cast<T *>(w(name)); }

    // The texts in order, without titles or details. Compared with an empty list, it shows that no
    // box was asked for.
    QStringList texts() const
    {
        QStringList t;
        for (const Message &m : messages)
            t << m.text;
        return t;
    }
};

// What the operator sees a widget as, in the words of the form.
QString kindOf(QWidget *w)
{
    // The order of the tests below matters: QLabel and QPlainTextEdit are themselves QFrames, so
    // the plain QFrame test has to come after them or labels and text boxes would be called
    // containers.
    if (qobject_cast<QGroupBox *>(w))
        return QStringLiteral("frame");
    // A label with a pixmap is one of the form's images; scaled contents tell a stretched one from
    // one shown at its own size.
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->pixmap().isNull() ? QStringLiteral("label")
                                    : (l->hasScaledContents() ? QStringLiteral("stretched image")
                                                              : QStringLiteral("image"));
    if (qobject_cast<QLineEdit *>(w))
        return QStringLiteral("text box");
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                   ? QStringLiteral("multi-line text box, vertical scroll bar")
                   : QStringLiteral("multi-line text box");
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->isEditable() ? QStringLiteral("editable list") : QStringLiteral("list");
    if (qobject_cast<QPushButton *>(w))
        return QStringLiteral("button");
    if (qobject_cast<LineWidget *>(w))
        return QStringLiteral("line");
    if (auto *f = qobject_cast<QFrame *>(w))
        return f->frameShape() == QFrame::NoFrame ? QStringLiteral("borderless container")
                                                  : QStringLiteral("container");
    // A widget of no known kind is given by its class name, which then shows up in the failed
    // comparison and says what was found instead.
    return QString::fromLatin1(w->metaObject()->className());
}

// Gives the text an operator reads on the widget, from the property its class keeps it in.
// Containers and lines have none and give a null string, which QCOMPARE takes as equal to the
// empty text in their rows.
QString textOf(QWidget *w)
{
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->text();
    return {};
}

// Put together from the same Vendor constants as the program has, so a change of those does not
// break the rows that compare the footer and its accessible name.
QString footer()
{
    return QStringLiteral("本产品由") + Vendor::kName + QStringLiteral("开发 联系电话： ") +
           Vendor::kTelephone + QStringLiteral(" 网址：") + Vendor::kWebAddress;
}

// Renders the widget with its children into an image, so the pixel is what lies in front at that
// place. The point is in the widget's own coordinates, which match the image's pixels at a device
// pixel ratio of 1.
QColor pixelAt(QWidget *w, QPoint p)
{
    return w->grab().toImage().pixelColor(p);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row; initTestCase() runs once
// before them and cleanup() after each run.
class TstWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void window();
    void controls_data();
    void controls();
    void look_data();
    void look();
    void lists();
    void displaySlotsExistOutsideTheVisibleArea();
    void textBoxesLieOverTheirLabel();
    void loadShowsStartupTexts();
    void indicator_data();
    void indicator();
    void typingIntoAListDeselectsIt();
    void selectEntryRunsNoHandler();
    void operatorSelectionOpensThePort();
    void windowPlacesSurviveACrashAndARestart();
    void escapeClosesAWindowOfTheMenu_data();
    void escapeClosesAWindowOfTheMenu();
    void trafficWindowHoldsTheNewestFrames();
    void altAndAKeyOpenEachWindow_data();
    void altAndAKeyOpenEachWindow();
    void altAloneAndF10ReachTheMenuBar_data();
    void altAloneAndF10ReachTheMenuBar();
    void tabGoesFrameByFrame();
    void enterPressesAFocusedButton();
    void rateOnTheLineBesideTheBox();
    void rateMarkForWhatTheBoxHolds_data();
    void rateMarkForWhatTheBoxHolds();
    void clickReachesTheController_data();
    void clickReachesTheController();
    void measurementRoundTrip();
    void staleReadingsMarkedBesideTheBox();
    void trafficHistoryFromStartUp();
    void messageBox_data();
    void messageBox();
    void defaultMessageBoxIsModalAndReturnsWhenClosed();
    void accessibility_data();
    void accessibility();
    void counterReadsItsLiveCount();
    void boxTakesEachText_data();
    void boxTakesEachText();
    void startupBoxSaysWhatFailed_data();
    void startupBoxSaysWhatFailed();
    void closedPortBoxSaysWhy_data();
    void closedPortBoxSaysWhy();
    void tooltipsSayNoReplyAfterTheAllowance_data();
    void tooltipsSayNoReplyAfterTheAllowance();
    void countersSayWhatTheyCount_data();
    void countersSayWhatTheyCount();
    void pausedPollingSaysWhoHoldsTheLine_data();
    void pausedPollingSaysWhoHoldsTheLine();
    void polledReadingGoesStaleAfterItsPeriod();
    void coefficientBoxShowsItsStartAndNamesTheField_data();
    void coefficientBoxShowsItsStartAndNamesTheField();
    void cleanup();
};

void TstWindow::initTestCase()
{
    // Has to come before the first window is built, so that the form's font families resolve in
    // the same way for every test that measures or draws text.
    installFontSubstitutions();
    // The windows' places and stores stay in the test's folder.
    QStandardPaths::setTestModeEnabled(true);
    // Static, so that the folder outlives this function and serves the whole run. The path is set
    // before a test opens its settings, because QSettings objects that already exist are not moved
    // by it.
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
}

// Checks the frame of the form itself. At 15 twips to the pixel 12510 × 9795 comes to 834 × 653;
// the menu bar adds its height to that and takes nothing from the form.
void TstWindow::window()
{
    Rig rig;
    rig.open();
    MainWindow &w = *rig.window;
    QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
    QCOMPARE(w.windowTitle(), QStringLiteral("QK4470N酸碱度传感器校正工具软件-") + Vendor::kName +
                                  QLatin1Char(' ') + Vendor::kWebAddress);
    // 12510 × 9795 twips, and the menu bar above the form.
    QCOMPARE(w.size(), QSize(834, 653 + w.menuHeight()));
    // Without this the size check above would also pass for a window with no menu bar at all.
    QVERIFY(w.menuHeight() > 0);
    // Equal least and greatest sizes are what keeps the window from being resized; the missing
    // maximise button goes with it.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(w.palette().color(QPalette::Window), QColor(224, 224, 224));
    QCOMPARE(w.font().family(), QStringLiteral("宋体"));
    QCOMPARE(w.font().pointSizeF(), 9.0);
    // The back colour shows where no control lies (between Frame10 and Frame5).
    QCOMPARE(pixelAt(&w, QPoint(419, 30)), QColor(224, 224, 224));
}

// One row for a control, written in the units of the form. The row's name is the control's name,
// and controls() looks the widget up by it, so a misspelt name fails as a missing control.
void TstWindow::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("text");
    // Left, top, width × height; for a line: from (x1, y1) to (x2, y2).
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("visible");

    const QString frame = QStringLiteral("frame");
    const QString label = QStringLiteral("label");
    const QString box = QStringLiteral("text box");
    const QString list = QStringLiteral("editable list");
    const QString button = QStringLiteral("button");
    const QString image = QStringLiteral("stretched image");
    const QString picture = QStringLiteral("borderless container");
    const QString win = QStringLiteral("frmMain");
    // Left and top are relative to the parent named in the row, not to the window. Visible is the
    // default; two buttons of Frame7 are the rows that say otherwise.
    auto row = [](const char *name, const QString &kind, const char *parent, const QString &text,
                  int l, int t, int w, int h, bool visible = true) {
        QTest::newRow(name) << kind << QString::fromLatin1(parent) << text << QRect(l, t, w, h)
                            << visible;
    };
    auto s = [](const char *utf8) { return QString::fromUtf8(utf8); };

    row("Frame10", frame, "frmMain", s("MODBUS设置"), 120, 120, 6015, 735);
    row("Label8(0)", label, "Frame10", s("设备地址"), 120, 360, 855, 255);
    // The fresh window before its load event: start-up has not yet set "1".
    row("txtStationID", box, "Frame10", s("2"), 840, 360, 495, 270);
    row("Label8(3)", label, "Frame10", s("功 能 码"), 1560, 360, 855, 255);
    row("txtFunID", box, "Frame10", s("3"), 2280, 360, 495, 270);
    row("Label8(1)", label, "Frame10", s("超始地址"), 2880, 360, 855, 255);
    row("txtStartID", box, "Frame10", s("0"), 3600, 360, 495, 270);
    row("Label8(2)", label, "Frame10", s("数据长度"), 4320, 360, 735, 255);
    row("txtDataLength", box, "Frame10", s("2"), 5040, 360, 495, 270);

    row("Frame5", frame, "frmMain", s("串口设置"), 6360, 120, 5955, 900);
    row("Label3", label, "Frame5", s("串口号"), 120, 240, 615, 255);
    row("Combo1", list, "Frame5", s("COM4"), 720, 240, 1095, 300);
    row("Label5(2)", label, "Frame5", s("波特率"), 2040, 240, 615, 255);
    row("Combo2", list, "Frame5", s("19200"), 2640, 240, 1095, 300);
    row("cmdCom", button, "Frame5", s("保存设置"), 4080, 240, 1095, 495);

    row("Frame2", frame, "frmMain", s("观察窗"), 120, 1080, 6135, 5175);
    row("PictureShow", picture, "Frame2", QString(), 120, 240, 5895, 4695);
    row("lblDanWei(2)", label, "PictureShow", s("酸碱度"), 360, 960, 1455, 495);
    row("txtValue(0)", box, "PictureShow", s("0"), 1560, 1680, 2895, 780);
    row("lblDanWei(0)", label, "PictureShow", s("PH"), 4680, 2040, 735, 495);
    row("lblDanWei(1)", label, "PictureShow", s("温     度"), 360, 4680, 2535, 495);
    // The container is 4695 twips high and this box starts at 4680, so 15 twips, one pixel row, of
    // it can be seen. The slots after it lie lower still.
    row("txtValue(1)", box, "PictureShow", s("0"), 3240, 4680, 2895, 780);
    row("lblDanWei(3)", label, "PictureShow", s("℃"), 6240, 4680, 495, 495);
    row("lblDanWei(10)", label, "PictureShow", QString(), 6120, 4800, 495, 495);
    row("lblDanWei(5)", label, "PictureShow", s("湿     度"), 360, 5880, 2415, 615);
    row("txtValue(2)", box, "PictureShow", s("0"), 3120, 5760, 2895, 780);
    row("lblDanWei(4)", label, "PictureShow", QString(), 6240, 6000, 495, 495);
    row("lblDanWei(7)", label, "PictureShow", s("气     压"), 360, 7080, 2535, 735);
    row("txtValue(3)", box, "PictureShow", s("0"), 3120, 6960, 2895, 780);

    row("Frame6", frame, "frmMain", s("运行状态指示"), 6360, 1080, 6015, 615);
    row("Picture2", picture, "Frame6", QString(), 120, 240, 900, 255);
    row("imgNotConnected", image, "Picture2", QString(), 360, 0, 225, 240);
    row("ImgYellow", image, "Picture2", QString(), 360, 0, 240, 240);
    row("imgConnected", image, "Picture2", QString(), 360, 0, 240, 240);
    row("lblErrCounter", label, "Frame6", s("0"), 1200, 240, 855, 255);
    // Built by hand because a line is given by two end points, not by a size. It runs leftwards,
    // from x 2160 to 2040; a QRect made of two points keeps them as given, so controls() gets both
    // back unchanged.
    QTest::newRow("Line1") << QStringLiteral("line") << QStringLiteral("Frame6") << QString()
                           << QRect(QPoint(2160, 240), QPoint(2040, 480)) << true;
    row("lblCounter", label, "Frame6", s("0"), 2280, 240, 735, 255);

    row("Frame7", frame, "frmMain", s("参数"), 6360, 1800, 6015, 3135);
    row("lblsetValue(0)", label, "Frame7", s("量程缩放系数"), 240, 360, 1575, 255);
    row("txtsetValue(0)", box, "Frame7", s("1.0000"), 1800, 360, 975, 270);
    row("cmdREADS", button, "Frame7", s("读出"), 3480, 240, 1215, 495);
    row("cmdSet(0)", button, "Frame7", s("写入"), 4680, 240, 1215, 495);
    row("Label2(1)", label, "Frame7", s("值范围为：0.2000-5.0000"), 240, 720, 2175, 255);
    row("lblsetValue(1)", label, "Frame7", s("碱性点"), 240, 1080, 615, 255);
    row("txtVH", box, "Frame7", s("9.18"), 840, 1080, 615, 270);
    row("txtsetValue(1)", box, "Frame7", s("0.00"), 2400, 1080, 975, 270);
    row("cmdREAD(1)", button, "Frame7", s("读出"), 3480, 960, 1215, 495);
    // Present in the form but hidden, as is cmdSet(2) below: the control must exist, and must not
    // be visible.
    row("cmdSet(1)", button, "Frame7", s("设置"), 4680, 960, 1215, 495, false);
    row("Label2(3)", label, "Frame7", s("值范围为：0-1400，默认为700"), 240, 1440, 2535, 255);
    row("lblsetValue(2)", label, "Frame7", s("酸性点"), 240, 1800, 615, 255);
    row("TXTVL", box, "Frame7", s("4.01"), 840, 1800, 615, 270);
    row("txtsetValue(2)", box, "Frame7", s("1"), 2400, 1800, 975, 270);
    row("cmdREAD(2)", button, "Frame7", s("读出"), 3480, 1680, 1215, 495);
    row("cmdSet(2)", button, "Frame7", s("设置"), 4680, 1680, 1215, 495, false);
    row("cmdCuaF", button, "Frame7", s("计算出量程缩放系数"), 3480, 2280, 2415, 615);

    row("Frame12", frame, "frmMain", s("设备地址修改操作"), 6360, 4920, 6015, 1335);
    row("Label2(7)", label, "Frame12", s("将地址       改为"), 360, 480, 1575, 255);
    row("txtSetID(0)", box, "Frame12", s("1"), 960, 480, 435, 270);
    row("txtSetID(1)", box, "Frame12", s("1"), 2280, 480, 555, 270);
    row("cmdChangeID", button, "Frame12", s("修改"), 3120, 360, 1215, 495);
    row("cmdReadAdd", button, "Frame12", s("读地址"), 4560, 360, 1215, 495);
    row("Label2(13)", label, "Frame12", s("地址值范围为：1-35"), 360, 960, 1815, 255);

    row("Frame11", frame, "frmMain", s("数据查询操作"), 120, 6360, 12255, 1215);
    row("Label8(4)", label, "Frame11", s("定时时长(ms)"), 960, 480, 1215, 255);
    row("txtTimerSet", box, "Frame11", s("1000"), 2400, 480, 615, 270);
    row("comDoOnce", button, "Frame11", s("单次"), 4320, 360, 1680, 600);
    row("cmdOneM", button, "Frame11", s("循环"), 7080, 360, 1920, 600);
    row("cmdStopOnce", button, "Frame11", s("停止"), 9840, 360, 1800, 600);

    row("Frame1", frame, "frmMain", s("二次开发命令观察窗口"), 120, 7680, 12255, 1695);
    row("Label1", label, "Frame1", s("发送命令:"), 120, 240, 855, 255);
    row("txtCommand", box, "Frame1", QString(), 960, 240, 4575, 315);
    row("Label7", label, "Frame1", s("接收命令:"), 120, 600, 855, 255);
    // Outside the row helper for its kind, which includes the scroll bar: kindOf() gives that text
    // when the vertical bar is always on.
    QTest::newRow("txtState") << QStringLiteral("multi-line text box, vertical scroll bar")
                              << QStringLiteral("Frame1") << QString()
                              << QRect(960, 600, 10935, 855) << true;

    QTest::newRow("Label4") << label << win << footer() << QRect(120, 9480, 12375, 255) << true;
}

// Runs on a window that has not been loaded, so the texts compared are the designed ones.
void TstWindow::controls()
{
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    QFETCH(bool, visible);

    Rig rig;
    rig.open();
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget *w = rig.window->control(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->objectName(), name);
    // Exactly one widget may carry the name. A second one would make a look-up by name depend on
    // the order of the children.
    QCOMPARE(rig.window->findChildren<QWidget *>(name).size(), 1);
    QCOMPARE(kindOf(w), kind);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    QCOMPARE(textOf(w), text);
    // 15 twips to the pixel.
    if (auto *line = qobject_cast<LineWidget *>(w)) {
        // For Line1 the ends come to (144, 16) and (136, 32), which is 2160, 240 and 2040, 480
        // divided by 15.
        QCOMPARE(line->p1(), twips.topLeft() / 15);
        QCOMPARE(line->p2(), twips.bottomRight() / 15);
    } else {
        // The form's own controls sit below the menu bar; the others keep their place in
        // their frame.
        const int below = parent == QLatin1String("frmMain") ? rig.window->menuHeight() : 0;
        // Frame10, for example, is 120, 120, 6015 × 735 twips: it must lie 8 pixels from the left,
        // 8 below the menu bar, and be 401 × 49 pixels.
        QCOMPARE(w->geometry(), QRect(twips.left() / 15, twips.top() / 15 + below,
                                      twips.width() / 15, twips.height() / 15));
    }
    // Asks whether the control itself or a parent is hidden, not whether it can be seen: the
    // display slots clipped by their container still count as visible here.
    QCOMPARE(w->isVisibleTo(rig.window.get()), visible);
}

// The columns are filled for each control, but look() uses those that suit its class: transparency
// is for labels alone, and an empty family skips the size and weight as well, hence the 0.0 points
// beside it.
void TstWindow::look_data()
{
    QTest::addColumn<QString>("family"); // empty: not given for the control
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("toolTip");

    const QString song = QStringLiteral("宋体");
    const QString title = QStringLiteral("Perpetua Titling MT");
    const QColor black(0, 0, 0);
    const QColor red(255, 0, 0);
    const QString indicatorTip = QStringLiteral("数据采集通讯状态指示");

    QTest::newRow("txtStationID") << song << 9.0 << false << black << true << false << QString();
    QTest::newRow("txtVH") << song << 9.0 << false << black << false << false << QString();
    QTest::newRow("txtsetValue(2)") << song << 9.0 << false << black << true << false << QString();
    QTest::newRow("txtSetID(1)") << song << 9.0 << false << black << false << false << QString();
    QTest::newRow("txtValue(0)") << song << 36.0 << false << black << true << false << QString();
    QTest::newRow("txtValue(3)") << song << 36.0 << false << black << true << false << QString();
    // These captions are transparent, which look() reads as a label that does not fill its own
    // background.
    QTest::newRow("lblDanWei(2)") << title << 18.0 << false << black << false << true << QString();
    QTest::newRow("lblDanWei(1)") << title << 18.0 << false << black << false << true << QString();
    QTest::newRow("lblDanWei(0)") << QStringLiteral("Arial") << 18.0 << false << red << false
                                  << true << QString();
    QTest::newRow("lblDanWei(3)") << QString() << 0.0 << false << red << false << true << QString();
    QTest::newRow("lblDanWei(5)") << QString() << 0.0 << false << black << false << true
                                  << QString();
    QTest::newRow("Label2(1)") << song << 9.0 << false << red << false << false << QString();
    QTest::newRow("Label2(13)") << song << 9.0 << false << red << false << false << QString();
    QTest::newRow("Label8(0)") << song << 9.0 << false << black << false << false << QString();
    QTest::newRow("comDoOnce") << song << 14.25 << true << black << false << false << QString();
    QTest::newRow("cmdStopOnce") << song << 14.25 << true << black << false << false << QString();
    QTest::newRow("cmdCom") << song << 9.0 << false << black << false << false << QString();
    QTest::newRow("lblErrCounter")
        << song << 9.0 << false << black << true << false << QStringLiteral("误码率");
    QTest::newRow("lblCounter") << song << 9.0 << false << black << true << false
                                << QStringLiteral("测试统计");
    QTest::newRow("imgNotConnected")
        << QString() << 0.0 << false << black << false << false << indicatorTip;
    QTest::newRow("ImgYellow") << QString() << 0.0 << false << black << false << false
                               << indicatorTip;
    QTest::newRow("imgConnected") << QString() << 0.0 << false << black << false << false
                                  << indicatorTip;
}

void TstWindow::look()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QColor, colour);
    QFETCH(bool, centred);
    QFETCH(bool, transparent);
    QFETCH(QString, toolTip);

    Rig rig;
    rig.open();
    QWidget *w = rig.window->control(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(w);
    // A control without a font of its own takes one from its surroundings, which is no property of
    // the control, so nothing is compared for it.
    if (!family.isEmpty()) {
        QCOMPARE(w->font().family(), family);
        QCOMPARE(w->font().pointSizeF(), points);
        QCOMPARE(w->font().bold(), bold);
    }
    QCOMPARE(w->toolTip(), toolTip);
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // The lamp images are labels too, but with a pixmap in place of text; colour and alignment
        // would say nothing about them, and their tooltip has been compared above.
        if (label->pixmap().isNull()) {
            QCOMPARE(label->palette().color(QPalette::WindowText), colour);
            // The alignment holds vertical flags as well, so the one bit is picked out rather than
            // the whole value compared.
            QCOMPARE(bool(label->alignment() & Qt::AlignHCenter), centred);
            QCOMPARE(!label->autoFillBackground(), transparent);
            if (!transparent)
                QCOMPARE(label->palette().color(QPalette::Window), QColor(224, 224, 224));
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        QCOMPARE(edit->palette().color(QPalette::Text), colour);
        QCOMPARE(bool(edit->alignment() & Qt::AlignHCenter), centred);
    } else if (auto *button = qobject_cast<QPushButton *>(w)) {
        QCOMPARE(button->palette().color(QPalette::ButtonText), colour);
    }
}

// Checks both lists before load(): the entries are there from the start, while the choice comes
// with start-up.
void TstWindow::lists()
{
    Rig rig;
    rig.open();
    auto *ports = rig.as<QComboBox>("Combo1");
    auto *rates = rig.as<QComboBox>("Combo2");
    QStringList portEntries;
    for (int i = 1; i <= 16; ++i)
        portEntries << QStringLiteral("COM%1").arg(i);
    QStringList shown;
    for (int i = 0; i < ports->count(); ++i)
        shown << ports->itemText(i);
    QCOMPARE(shown, portEntries);
    shown.clear();
    for (int i = 0; i < rates->count(); ++i)
        shown << rates->itemText(i);
    QCOMPARE(shown, (QStringList{"4800", "9600", "14400", "19200"}));
    // Text typed into an editable list must not become a new entry on Enter, or the indexes that
    // stand for the port numbers would no longer be the 16 expected.
    QCOMPARE(ports->insertPolicy(), QComboBox::NoInsert);
    // Before start-up the lists show their texts with no entry chosen.
    QtWindowFields &f = rig.window->fields();
    // An index of -1 means no entry is chosen, even though the box shows COM4.
    QCOMPARE(f.listIndex("Combo1"), -1);
    QCOMPARE(f.listIndex("Combo2"), -1);
    QCOMPARE(f.listCount("Combo1"), 16);
    // Indexes count from 0, so 15 is the last of the 16 entries. An index past the end gives an
    // empty string and does no harm.
    QCOMPARE(f.listEntry("Combo1", 15), QStringLiteral("COM16"));
    QCOMPARE(f.listEntry("Combo1", 16), QString());
    QCOMPARE(f.listEntry("Combo1", 24), QString());
    // Each port entry names its device.
    QCOMPARE(ports->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS0"));
    // The device number is one below the port's: COM1 is ttyS0 and COM16 is ttyS15. These are the
    // names without a setDevice() call.
    QCOMPARE(ports->itemData(15, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS15"));
}

// The slots below the container's edge have to work like the one in view: features write readings
// and colours to them whether or not anyone can see them.
void TstWindow::displaySlotsExistOutsideTheVisibleArea()
{
    Rig rig;
    rig.open();
    QtWindowFields &f = rig.window->fields();
    // The first slot serves as the counter-check: it has a visible region, so the small ones found
    // below come from the clipping and not from a window that is not shown.
    QVERIFY(!rig.w("txtValue(0)")->visibleRegion().isEmpty());
    for (int i = 1; i <= 3; ++i) {
        QWidget *slot = rig.window->control(QStringLiteral("txtValue(%1)").arg(i));
        QVERIFY(slot->isVisibleTo(rig.window.get()));
        // Below the container's visible part: clipped (but for the top edge of slot 1), not
        // hidden.
        QVERIFY(slot->visibleRegion().boundingRect().height() <= 1);
        // Text and colour are written through the fields and read back through them, then from the
        // widget itself, so an answer from a stored copy would not be enough. A different text for
        // each slot would also reveal an index mixed up.
        f.setText(Control("txtValue", i), QStringLiteral("%1.25").arg(i));
        f.setTextColour(Control("txtValue", i), rgb(255, 0, 0));
        QCOMPARE(f.text(Control("txtValue", i)), QStringLiteral("%1.25").arg(i));
        QCOMPARE(f.textColour(Control("txtValue", i)), rgb(255, 0, 0));
        QCOMPARE(qobject_cast<QLineEdit *>(slot)->text(), QStringLiteral("%1.25").arg(i));
    }
}

void TstWindow::textBoxesLieOverTheirLabel()
{
    Rig rig;
    rig.open();
    // The boxes sit in the gaps of Label2(7)'s text and over the right end of Label8(0).
    for (const char *box : {"txtSetID(0)", "txtSetID(1)", "txtStationID"}) {
        QWidget *w = rig.w(box);
        // Three pixels in from the corner: inside the box, and over the label where the two
        // overlap.
        const QPoint inside = w->geometry().topLeft() + QPoint(3, 3);
        // childAt() gives the child in front at that point. Were the label stacked above, it would
        // be returned here, and in the program it would cover the box and take its clicks.
        QCOMPARE(w->parentWidget()->childAt(inside), w);
    }
    // Both characters of "改为" stay readable between the two address boxes: the blanks of
    // the label keep SimSun's widths (half a Chinese character each).
    auto *label = rig.as<QLabel>("Label2(7)");
    // QRect's right() is the last column inside, so the gap starts one further on. The boxes end
    // at pixel 93 and begin again at 152, which leaves 59 columns for the two characters.
    const int gapLeft = rig.w("txtSetID(0)")->geometry().right() + 1;
    const int gapRight = rig.w("txtSetID(1)")->geometry().left();
    // The frame is drawn as a whole, so the picture holds the label with the boxes over it, in the
    // same coordinates as their geometry.
    const QImage frame = rig.w("Frame12")->grab().toImage();
    // Counts columns with at least one dark pixel, over the height of the label. A character
    // pushed under a box loses its columns and brings the count down, which a look at the label's
    // text would not show.
    int inkedColumns = 0;
    for (int x = gapLeft; x < gapRight; ++x) {
        bool inked = false;
        for (int y = label->geometry().top(); y <= label->geometry().bottom(); ++y)
            inked |= frame.pixelColor(x, y).lightness() < 100;
        inkedColumns += inked;
    }
    // Two characters of 12 pixels each, less their side bearings.
    QVERIFY2(inkedColumns >= 18, qPrintable(QString::number(inkedColumns)));
}

// Start-up with a good settings file and a device that opens. The station address goes from the
// designed 2 to 1, the lists get a chosen entry, and the port is open without a message.
void TstWindow::loadShowsStartupTexts()
{
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    rig.names.setDevice(4, pty.slavePath());
    rig.writeSettings("4,19200\r\n");
    rig.open();
    rig.window->load();
    QCOMPARE(rig.texts(), QStringList());
    QCOMPARE(rig.as<QLineEdit>("txtStationID")->text(), QStringLiteral("1"));
    QCOMPARE(rig.as<QComboBox>("Combo1")->currentText(), QStringLiteral("COM4"));
    // Entry 3 is COM4, as the indexes count from 0. The designed text was COM4 already, so the
    // index is what shows that start-up chose it.
    QCOMPARE(rig.window->fields().listIndex("Combo1"), 3);
    QCOMPARE(rig.as<QComboBox>("Combo2")->currentText(), QStringLiteral("19200"));
    QCOMPARE(rig.window->fields().listIndex("Combo2"), 3);
    QVERIFY(rig.window->controller().MSComm1().portOpen());
    QVERIFY(rig.window->controller().state().CommReady);
    QVERIFY(rig.w("PictureShow")->isVisible());
    // The tooltip of the entry follows the table of port names: it starts with the device entered
    // above and not with the standard name.
    QVERIFY(rig.as<QComboBox>("Combo1")
                ->itemData(3, Qt::ToolTipRole)
                .toString()
                .startsWith(pty.slavePath()));
}

void TstWindow::indicator_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QColor>("hue"); // the lamp's dominant colour
    QTest::newRow("red") << int(Indicator::NotConnected) << QStringLiteral("imgNotConnected")
                         << QColor(Qt::red);
    QTest::newRow("yellow") << int(Indicator::Yellow) << QStringLiteral("ImgYellow")
                            << QColor(Qt::yellow);
    QTest::newRow("green") << int(Indicator::Connected) << QStringLiteral("imgConnected")
                           << QColor(Qt::green);
}

// The three lamps lie at the same place in Picture2, so what matters is which one is in front.
// This is checked by the fields' answer, by the stacking and by the colour drawn.
void TstWindow::indicator()
{
    QFETCH(int, state);
    QFETCH(QString, image);
    QFETCH(QColor, hue);

    Rig rig;
    rig.open();
    QtWindowFields &f = rig.window->fields();
    // From each other state in front.
    for (Indicator before : {Indicator::NotConnected, Indicator::Yellow, Indicator::Connected}) {
        // The state under test is also reached from itself: showing the same lamp twice must leave
        // it in front.
        f.showIndicator(before);
        f.showIndicator(Indicator(state));
        QCOMPARE(int(f.indicator()), state);
        QWidget *spot = rig.w("Picture2");
        const QPoint centre = rig.window->control(image)->geometry().center();
        QCOMPARE(spot->childAt(centre)->objectName(), image);
        const QColor seen = pixelAt(spot, centre);
        // Each channel is compared as lit or not lit, which allows for shading in the image.
        // Yellow needs red and green both lit, red and green lamps one of them; none of them has
        // much blue.
        QCOMPARE(seen.red() > 150, hue.red() > 0);
        QCOMPARE(seen.green() > 120, hue.green() > 0);
        QVERIFY(seen.blue() < 120);
    }
}

// The list's index follows its text: it stands for a choice only while the box holds the text of
// the entry last chosen.
void TstWindow::typingIntoAListDeselectsIt()
{
    Rig rig;
    rig.open();
    QtWindowFields &f = rig.window->fields();
    auto *rates = rig.as<QComboBox>("Combo2");
    f.selectEntry("Combo2", 1);
    QCOMPARE(f.listIndex("Combo2"), 1);
    QCOMPARE(f.text("Combo2"), QStringLiteral("9600"));
    // The typed characters replace the selection; without it they would be added to the text that
    // is there.
    rates->lineEdit()->selectAll();
    // The text of another entry, typed: still no entry chosen.
    QTest::keyClicks(rates->lineEdit(), QStringLiteral("4800"));
    QCOMPARE(f.text("Combo2"), QStringLiteral("4800"));
    // 4800 is the text of entry 0, yet the answer is -1: typing does not choose an entry just
    // because its text matches one.
    QCOMPARE(f.listIndex("Combo2"), -1);
    // Typing the chosen entry's text back makes it the choice again.
    rates->lineEdit()->selectAll();
    QTest::keyClicks(rates->lineEdit(), QStringLiteral("9600"));
    // Entry 1 was the last one chosen, so its text makes it the choice again, unlike that of entry
    // 0 above.
    QCOMPARE(f.listIndex("Combo2"), 1);
    // Text set through the fields behaves the same.
    f.setText("Combo2", QStringLiteral("12345"));
    QCOMPARE(f.listIndex("Combo2"), -1);
    QCOMPARE(rates->currentText(), QStringLiteral("12345"));
    // Unselecting keeps the text.
    f.selectEntry("Combo2", 2);
    // The box keeps 14400 from entry 2 while the choice is gone, so text and index have to be read
    // separately.
    f.selectEntry("Combo2", -1);
    QCOMPARE(f.listIndex("Combo2"), -1);
    QCOMPARE(f.text("Combo2"), QStringLiteral("14400"));
}

void TstWindow::selectEntryRunsNoHandler()
{
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    // COM3 leads to a device that would open. If selectEntry() ran the selection handler, the port
    // would be open afterwards, and the check below would notice.
    rig.names.setDevice(3, pty.slavePath());
    rig.open();
    rig.window->fields().selectEntry("Combo1", 2);
    QCOMPARE(rig.as<QComboBox>("Combo1")->currentText(), QStringLiteral("COM3"));
    QVERIFY(!rig.window->controller().MSComm1().portOpen());
    QCOMPARE(rig.texts(), QStringList());
}

// The counterpart of the test before: the same change of entry, made by a key, must reach the
// handler and open the port.
void TstWindow::operatorSelectionOpensThePort()
{
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    rig.names.setDevice(3, pty.slavePath());
    rig.open();
    auto *ports = rig.as<QComboBox>("Combo1");
    // Sets the starting point without opening anything, as a selection by the program runs no
    // handler.
    rig.window->fields().selectEntry("Combo1", 3);
    ports->setFocus();
    // The operator steps from COM4 to COM3 with the arrow key.
    QTest::keyClick(ports, Qt::Key_Up);
    QCOMPARE(ports->currentText(), QStringLiteral("COM3"));
    CommPort &port = rig.window->controller().MSComm1();
    QVERIFY(port.portOpen());
    // The port number is the index plus one: entry 2 is COM3.
    QCOMPARE(port.commPort(), 3);
    QCOMPARE(port.deviceName(), pty.slavePath());
    QVERIFY(rig.window->controller().state().CommReady);
    QCOMPARE(rig.texts(), QStringList());
    // Combo2 has no handler: choosing a rate leaves the port as it is.
    auto *rates = rig.as<QComboBox>("Combo2");
    rig.window->fields().selectEntry("Combo2", 2);
    // From entry 2, 14400, one step up gives 9600. The port is still open on COM3 afterwards, so
    // the rate list has not touched it.
    QTest::keyClick(rates, Qt::Key_Up);
    QCOMPARE(rates->currentText(), QStringLiteral("9600"));
    QVERIFY(port.portOpen());
    QCOMPARE(port.commPort(), 3);
}

void TstWindow::windowPlacesSurviveACrashAndARestart()
{
    // What the settings file holds on disk, not what this process has cached of it.
    const auto onDisk = [](const QString &key) {
        // QSettings objects of one process share what they hold of a file, so reading the same
        // path could show a value not yet written. A copy under another name has to be read from
        // disk.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.conf"));
        // Fails while the settings file does not exist yet. The empty array then differs from the
        // window's geometry, and the caller goes on trying.
        if (!QFile::copy(QSettings().fileName(), copy))
            return QByteArray();
        return QSettings(copy, QSettings::IniFormat).value(key).toByteArray();
    };
    const QString key = QStringLiteral("windows/frmTrend/geometry");
    // Wholly inside the test platform's 800 x 600 screen, where a window is kept.
    const QRect moved(100, 80, 560, 380);
    {
        // The inner scope stands for one run of the program: its end destroys the Rig with the
        // trend window still open.
        Rig rig;
        rig.open();
        QWidget *trend = rig.window->menu().open(QStringLiteral("frmTrend"));
        QVERIFY(QTest::qWaitForWindowExposed(trend));
        trend->setGeometry(moved);
        // Moved and left open: on disk soon, so a crash now keeps it.
        QTRY_VERIFY_WITH_TIMEOUT(onDisk(key) == trend->saveGeometry(), 10000);
        // Moved again, straight before the end. The place found later is this one, 140, 110, so
        // the save on closing is tested apart from the save while running, which stored 100, 80.
        trend->setGeometry(moved.translated(40, 30));
        // The program ends with the window open.
    }
    Rig again;
    again.open();
    QWidget *trend = again.window->menu().open(QStringLiteral("frmTrend"));
    QVERIFY(QTest::qWaitForWindowExposed(trend));
    QCOMPARE(trend->geometry(), moved.translated(40, 30));
    QCOMPARE(onDisk(key), trend->saveGeometry());
}

void TstWindow::trafficWindowHoldsTheNewestFrames()
{
    // What 通讯记录 shows keeps the newest 100,000 frames of the line, the oldest going.
    Rig rig;
    // The frames are put in at the transport's signal, so neither a port nor load() is needed.
    rig.open();
    auto *w = qobject_cast<TrafficWindow *>(rig.window->menu().open(QStringLiteral("frmTraffic")));
    QVERIFY(w);
    Transport &transport = rig.window->controller().transport();
    // One more than the window keeps, the least that makes it drop a frame.
    constexpr int kFrames = 100001;
    // Each frame's bytes are its number, so the rows kept say which frames they are.
    for (int i = 0; i < kFrames; ++i) {
        Exchange e;
        e.direction = Exchange::Direction::Rx;
        e.bytes = QByteArray::number(i);
        emit transport.exchanged(e);
    }
    const TrafficHistory &shown = w->history();
    // The frames may reach the history later than the signal. A count of 100,000 is reached one
    // frame before the last, so the last row is waited for as well.
    QTRY_COMPARE_WITH_TIMEOUT(shown.rowCount(), 100000, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(shown.at(shown.rowCount() - 1).bytes, QByteArray::number(kFrames - 1),
                              30000);
    // The oldest frame kept is number 100001 - 100000 = 1; frame 0 has gone, and just that one.
    QCOMPARE(shown.at(0).bytes, QByteArray::number(kFrames - 100000));
}

void TstWindow::escapeClosesAWindowOfTheMenu_data()
{
    QTest::addColumn<QString>("window");
    for (const char *name :
         {"frmTraffic", "frmTrend", "frmWatch", "frmScan", "frmCalibration", "frmRecords"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstWindow::escapeClosesAWindowOfTheMenu()
{
    QFETCH(QString, window);
    Rig rig;
    rig.open();
    QWidget *w = rig.window->menu().open(window);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // A key sent by the test goes to the widget it names, so it is sent where a real one would
    // arrive: the focused child, which could swallow Escape before the window sees it. Without
    // one, the window gets it.
    QWidget *focus = w->focusWidget() ? w->focusWidget() : w;
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!w->isVisible());
    // Escape closes the window it was pressed in and must not reach the main window behind it.
    QVERIFY(rig.window->isVisible());
}

// The menu key is pressed with Alt, the entry key without. T serves both as an entry of the view
// menu and as the key of the tools menu; the two do not meet, since the entry key goes to the open
// popup.
void TstWindow::altAndAKeyOpenEachWindow_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("menuKey");
    QTest::addColumn<int>("entryKey");
    QTest::addColumn<QString>("window");
    QTest::newRow("traffic") << "mnuView" << int(Qt::Key_V) << int(Qt::Key_C) << "frmTraffic";
    QTest::newRow("trend") << "mnuView" << int(Qt::Key_V) << int(Qt::Key_T) << "frmTrend";
    QTest::newRow("watch") << "mnuView" << int(Qt::Key_V) << int(Qt::Key_W) << "frmWatch";
    QTest::newRow("scan") << "mnuTools" << int(Qt::Key_T) << int(Qt::Key_S) << "frmScan";
    QTest::newRow("assistant") << "mnuTools" << int(Qt::Key_T) << int(Qt::Key_A)
                               << "frmCalibration";
    QTest::newRow("records") << "mnuTools" << int(Qt::Key_T) << int(Qt::Key_R) << "frmRecords";
}

void TstWindow::altAndAKeyOpenEachWindow()
{
    QFETCH(QString, menu);
    QFETCH(int, menuKey);
    QFETCH(int, entryKey);
    QFETCH(QString, window);
    Rig rig;
    rig.open();
    // Shortcuts work in the active window alone, so the activation is waited for before a key is
    // sent.
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    QMenu *popup = rig.window->menu().menu(menu);
    QTest::keyClick(rig.window.get(), Qt::Key(menuKey), Qt::AltModifier);
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key(entryKey));
    // The window does not exist until its entry is first used, so the pointer is tested before it
    // is asked whether it is visible.
    QTRY_VERIFY(rig.window->menu().window(window) &&
                rig.window->menu().window(window)->isVisible());
    rig.window->menu().window(window)->close();
}

void TstWindow::altAloneAndF10ReachTheMenuBar_data()
{
    QTest::addColumn<bool>("f10");
    QTest::newRow("Alt alone") << false;
    QTest::newRow("F10") << true;
}

// Both ways of reaching the menu bar by the keyboard start from a text box with the focus, where
// an operator is most likely to be, and end with the first menu highlighted.
void TstWindow::altAloneAndF10ReachTheMenuBar()
{
    QFETCH(bool, f10);
    Rig rig;
    rig.open();
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    QWidget *focus = rig.as<QLineEdit>("txtStationID");
    focus->setFocus();
    QMenuBar *bar = rig.window->menu().menuBar();
    // Nothing may be highlighted beforehand, or the check at the end would pass without the key.
    QVERIFY(!bar->activeAction());
    if (f10) {
        QTest::keyClick(focus, Qt::Key_F10);
    } else {
        // Alt counts when it is released with no other key in between, so press and release are
        // sent one by one.
        QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(focus, Qt::Key_Alt);
    }
    QTRY_COMPARE(bar->activeAction(), bar->actions().first());
    // From there the arrows and Enter reach every entry.
    QTest::keyClick(bar, Qt::Key_Escape);
}

// Follows Tab round the window and writes down each stop until the first one comes again. The
// order is that of the frames on the form, and within a frame that of its rows.
void TstWindow::tabGoesFrameByFrame()
{
    Rig rig;
    rig.open();
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    rig.w("txtStationID")->setFocus();
    QStringList order;
    // A bound for a chain that does not return to its start. The 28 stops expected fit well within
    // 40.
    for (int i = 0; i < 40; ++i) {
        QWidget *f = QApplication::focusWidget();
        while (f && !rig.window->control(f->objectName()))
            f = f->parentWidget(); // a list's own line edit stands for the list
        // Focus on something that is no control of the form shows as "?" in the list and so fails
        // the comparison.
        const QString name = f ? f->objectName() : QStringLiteral("?");
        // Checked before the name is added, so the first control is listed once.
        if (!order.isEmpty() && name == order.first())
            break;
        order << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected = {"txtStationID", "txtFunID",    "txtStartID",     "txtDataLength",
                                  "Combo1",       "Combo2",      "cmdCom",         "txtsetValue(0)",
                                  "cmdREADS",     "cmdSet(0)",   "txtVH",          "txtsetValue(1)",
                                  "cmdREAD(1)",   "TXTVL",       "txtsetValue(2)", "cmdREAD(2)",
                                  "cmdCuaF",      "txtSetID(0)", "txtSetID(1)",    "cmdChangeID",
                                  "cmdReadAdd",   "txtTimerSet", "comDoOnce",      "cmdOneM",
                                  "cmdStopOnce",  "txtValue(0)", "txtCommand",     "txtState"};
    // The display slots beyond the container's edge are no stops: nobody would see the focus.
    QCOMPARE(order, expected);
}

void TstWindow::enterPressesAFocusedButton()
{
    Rig rig;
    rig.open();
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    // 单次 on a closed port: the seed's message says the click reached the query.
    auto *once = rig.as<QPushButton>("comDoOnce");
    once->setFocus();
    // load() has not run, so the port is closed and the query ends at once with a message. No
    // waiting is needed.
    QTest::keyClick(once, Qt::Key_Return);
    QCOMPARE(rig.texts(), QStringList{QStringLiteral("打开串口出错，请确定串口是否已被占用")});
    rig.messages.clear();
    // The Enter of the number block is another key to Qt than Return, and has to press the button
    // as well.
    QTest::keyClick(once, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(rig.texts(), QStringList{QStringLiteral("打开串口出错，请确定串口是否已被占用")});
    // Tab leaves the reply dump and types no tab into it.
    auto *dump = rig.as<QPlainTextEdit>("txtState");
    dump->setFocus();
    QTest::keyClick(dump, Qt::Key_Tab);
    QVERIFY(!dump->hasFocus());
    QVERIFY(!dump->toPlainText().contains(QLatin1Char('\t')));
}

// The rate list holds what the operator picked, which the line does not use until it is saved. The
// test follows the mark beside the box through the steps that make the two differ and agree again.
void TstWindow::rateOnTheLineBesideTheBox()
{
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    rig.names.setDevice(3, pty.slavePath());
    rig.writeSettings("3,9600\r\n");
    rig.open();
    rig.window->load();
    CommPort &port = rig.window->controller().MSComm1();
    QVERIFY(port.portOpen());
    auto *rates = rig.as<QComboBox>("Combo2");
    QWidget *mark = rig.window->findChild<QWidget *>(QStringLiteral("lblRateMark"));
    QVERIFY(mark);
    QCOMPARE(rates->toolTip(), QStringLiteral("线路上的速率：9600 波特（COM3 已打开）"));
    QVERIFY(!mark->isVisibleTo(rig.window.get()));

    // The operator picks 19200: the line stays at 9600, and the box says so beside it.
    rates->setFocus();
    // The list is 4800, 9600, 14400, 19200, so two steps down from 9600 reach 19200.
    QTest::keyClick(rates, Qt::Key_Down);
    QTest::keyClick(rates, Qt::Key_Down);
    QCOMPARE(rates->currentText(), QStringLiteral("19200"));
    QCOMPARE(port.baudRate(), 9600);
    QVERIFY(mark->isVisibleTo(rig.window.get()));
    QVERIFY(rates->toolTip().startsWith(QStringLiteral("线路上的速率：9600 波特")));
    QVERIFY(rates->toolTip().contains(QStringLiteral("“19200”尚未用于线路")));
    QCOMPARE(mark->toolTip(), rates->toolTip());
    // Another port keeps the saved rate, and the mark.
    rig.window->fields().selectEntry("Combo1", 3);
    // Selecting by the program runs no handler, so the handler is called by hand, as an operator's
    // choice would have done.
    rig.window->controller().listSelected("Combo1");
    QCOMPARE(port.baudRate(), 9600);
    QVERIFY(mark->isVisibleTo(rig.window.get()));
    QVERIFY(rates->toolTip().contains(QStringLiteral("COM4")));

    // 保存设置 takes the box's rate: the mark goes.
    rig.window->fields().selectEntry("Combo1", 2);
    QTest::mouseClick(rig.as<QPushButton>("cmdCom"), Qt::LeftButton);
    QCOMPARE(port.baudRate(), 19200);
    QVERIFY(!mark->isVisibleTo(rig.window.get()));
    QCOMPARE(rates->toolTip(), QStringLiteral("线路上的速率：19200 波特（COM3 已打开）"));

    // The device goes away: the port is closed, and the tooltip says so.
    pty.closeMaster();
    // The port learns of the lost device through the event loop, so the check waits instead of
    // looking once. The tooltip may follow a moment later.
    QVERIFY(QTest::qWaitFor([&] { return !port.portOpen(); }, 5000));
    QTRY_COMPARE(rates->toolTip(), QStringLiteral("COM3 未打开；打开时的速率：19200 波特"));
}

// The comparison is by the rate the text stands for: blanks around it do not matter, and text that
// is no number counts as different.
void TstWindow::rateMarkForWhatTheBoxHolds_data()
{
    QTest::addColumn<QString>("typed"); // into 波特率, the line at 9600
    QTest::addColumn<bool>("differs");
    QTest::newRow("the line's rate") << "9600" << false;
    QTest::newRow("the line's rate, blanks around") << " 9600 " << false;
    QTest::newRow("another rate") << "4800" << true;
    // No rate at all is no rate of the line either.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("letters O for zeros") << "96OO" << true;
}

void TstWindow::rateMarkForWhatTheBoxHolds()
{
    QFETCH(QString, typed);
    QFETCH(bool, differs);
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    rig.names.setDevice(3, pty.slavePath());
    rig.writeSettings("3,9600\r\n");
    rig.open();
    rig.window->load();
    QVERIFY(rig.window->controller().MSComm1().portOpen());
    auto *rates = rig.as<QComboBox>("Combo2");
    QWidget *mark = rig.window->findChild<QWidget *>(QStringLiteral("lblRateMark"));
    QVERIFY(mark);
    // Sets the text as a whole, so the mark is judged for the finished entry and not for the
    // digits on the way to it.
    rates->setEditText(typed);
    // The mark and the words in the tooltip must go together: one without the other would fail one
    // of these two checks.
    QCOMPARE(mark->isVisibleTo(rig.window.get()), differs);
    QCOMPARE(rates->toolTip().contains(QStringLiteral("尚未用于线路")), differs);
}

void TstWindow::clickReachesTheController_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The port is closed here as well, yet the box speaks of the address: the query checks its
    // fields before it looks at the port. The same holds for the change of address and the
    // coefficient below.
    QTest::newRow("comDoOnce") << QStringLiteral("txtStationID") << QStringLiteral("abc")
                               << QStringLiteral("你输入的设备地址格式有误!");
    // No entry of the port list is chosen before start-up, so saving has no port to save.
    QTest::newRow("cmdCom") << QString() << QString() << QStringLiteral("请选择端口");
    QTest::newRow("cmdChangeID") << QStringLiteral("txtSetID(1)") << QStringLiteral("x")
                                 << QStringLiteral("你输入的目标设备地址格式有误!");
    QTest::newRow("cmdSet(0)") << QStringLiteral("txtsetValue(0)") << QStringLiteral("?")
                               << QStringLiteral("你输入的值有误!");
    // The port is closed before start-up.
    QTest::newRow("cmdREAD(2)") << QString() << QString()
                                << QStringLiteral("打开串口出错，请确定串口是否已被占用");
    QTest::newRow("cmdREADS") << QString() << QString()
                              << QStringLiteral("打开串口出错，请确定串口是否已被占用");
}

void TstWindow::clickReachesTheController()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    Rig rig;
    rig.open();
    // Rows without a field click the button on the window as it is.
    if (!field.isEmpty()) {
        auto *edit = qobject_cast<QLineEdit *>(rig.window->control(field));
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
    }
    auto *button = qobject_cast<QPushButton *>(
        rig.window->control(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // One text and no more: the click must stop at the first thing wrong and not go on to a second
    // box.
    QCOMPARE(rig.texts(), QStringList{message});
}

void TstWindow::measurementRoundTrip()
{
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    rig.names.setDevice(4, pty.slavePath());
    rig.writeSettings("4,19200\r\n");
    rig.open();
    rig.window->load();
    QtWindowFields &f = rig.window->fields();
    QTest::mouseClick(rig.as<QPushButton>("comDoOnce"), Qt::LeftButton);
    QCOMPARE(rig.texts(), QStringList());
    // Read holding registers 0 and 1 of device 1.
    // The port sends from the event loop, so it runs while waiting.
    QByteArray sent;
    // The request may arrive in pieces, so they are gathered until there are eight bytes, asking
    // just for those still lacking. The macro repeats its expression, and it lets events run in
    // between.
    QTRY_VERIFY_WITH_TIMEOUT((sent += pty.read(8 - int(sent.size()), 1)).size() >= 8, 10000);
    QCOMPARE(sent.toHex(' '), QByteArray("01 03 00 00 00 02 c4 0b"));
    // The box shows capitals with a blank after each byte, the last one included. The reply in
    // txtState below has its blank before each byte instead.
    QCOMPARE(rig.as<QLineEdit>("txtCommand")->text(), QStringLiteral("01 03 00 00 00 02 C4 0B "));
    // Yellow from sending until a reply is in. The test has not answered yet, so the lamp cannot
    // have moved on.
    QCOMPARE(f.indicator(), Indicator::Yellow);
    // pH 7.00 (700 hundredths) and a second register, sealed with its CRC.
    QVERIFY(pty.write(QByteArray::fromHex("010304 02BC 0001 FBAF")));
    // 02BC is 700, shown as 7.00 after division by 100.
    QTRY_COMPARE_WITH_TIMEOUT(rig.as<QLineEdit>("txtValue(0)")->text(), QStringLiteral("7.00"),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.indicator(), Indicator::Connected, 10000);
    QCOMPARE(rig.as<QPlainTextEdit>("txtState")->toPlainText(),
             QStringLiteral(" 01 03 04 02 BC 00 01 FB AF"));
    QCOMPARE(rig.as<QPlainTextEdit>("txtState")->toolTip(), QStringLiteral("正常"));
    // The counter goes up for a sound frame too, although its tooltip speaks of errors.
    QCOMPARE(rig.as<QLabel>("lblErrCounter")->text(), QStringLiteral("1"));
}

void TstWindow::trafficHistoryFromStartUp()
{
    // Three 单次 before 视图 → 通信记录 is ever opened: the history shows all of them.
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--ph", "7.00"}));
    Rig rig;
    rig.names.setDevice(4, sim.devicePath());
    rig.writeSettings("4,19200\r\n");
    rig.open();
    rig.window->load();
    // This label changes with each frame received, which makes it the sign that a query has been
    // answered.
    auto *count = rig.as<QLabel>("lblErrCounter");
    for (int k = 1; k <= 3; ++k) {
        const QString before = count->text();
        QTest::mouseClick(rig.as<QPushButton>("comDoOnce"), Qt::LeftButton);
        // Waits for the reply before the next click, so the three queries do not overlap and three
        // requests and three replies can be expected.
        QTRY_VERIFY_WITH_TIMEOUT(count->text() != before, 10000);
    }
    // The window is opened now for the first time, so the rows it shows must have been recorded
    // before it existed.
    auto *traffic = qobject_cast<TrafficWindow *>(rig.window->menu().open("frmTraffic"));
    QVERIFY(traffic);
    const TrafficHistory &history = traffic->history();
    // Counts the rows of one direction that carry bytes; rows without any, which are no frames,
    // are left out.
    const auto frames = [&history](bool tx) {
        int n = 0;
        for (int row = 0; row < history.rowCount(); ++row)
            n += history.at(row).isTx() == tx && !history.at(row).bytes.isEmpty();
        return n;
    };
    // The history may be filled after the window has opened, so the first count is waited for.
    // With the requests there, the replies between them are as well.
    QTRY_COMPARE_WITH_TIMEOUT(frames(true), 3, 5000);
    QCOMPARE(frames(false), 3);
    for (int row = 0; row < history.rowCount(); ++row)
        if (history.at(row).isTx())
            QCOMPARE(history.at(row).bytes, QByteArray::fromHex("010300000002C40B"));
}

// Goes through what makes a shown reading old and what does not: another user's unanswered
// request, the window's own, a new reply, and a lost device.
void TstWindow::staleReadingsMarkedBesideTheBox()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--ph", "7.00"}));
    Rig rig;
    rig.names.setDevice(4, sim.devicePath());
    rig.writeSettings("4,19200\r\n");
    rig.open();
    rig.window->load();
    auto *ph = rig.as<QLineEdit>("txtValue(0)");
    QWidget *mark = rig.window->findChild<QWidget *>(QStringLiteral("lblStaleMark"));
    QVERIFY(mark);
    const auto query = [&] { QTest::mouseClick(rig.as<QPushButton>("comDoOnce"), Qt::LeftButton); };

    query();
    QTRY_COMPARE_WITH_TIMEOUT(ph->text(), QStringLiteral("7.00"), 10000);
    QVERIFY(!mark->isVisibleTo(rig.window.get()));
    QCOMPARE(ph->toolTip(), QString());
    // The reply came within the second before now.
    const QTime now = QTime::currentTime();
    // The reply may have come just before the clock's second changed, so the time in the tooltip
    // can be this second or the one before; both are kept for the comparison.
    const QStringList answeredAt{now.toString(QStringLiteral("HH:mm:ss")),
                                 now.addSecs(-1).toString(QStringLiteral("HH:mm:ss"))};

    // Requests of another user of the line (a watch's read, a scan's probe) that get no reply
    // say nothing of the window's readings: only its own queries do.
    int unanswered = 0;
    for (const qint16 kind : {ReplyKind::Measurement, ReplyKind::Probe}) {
        // Address 0x11, 17, is not played by the simulator, which was started with address 1
        // alone, so these requests cannot be answered. The short allowance ends them soon.
        Reply *probe = rig.window->controller().transport().send(
            SensorProbe::measurementRead(0x11, SensorProbe::kSweepCount, kind),
            Allowance{std::chrono::milliseconds(100), 0}, rig.window.get());
        connect(probe, &Reply::finished, this,
                [&unanswered, probe] { unanswered += !probe->result().answered(); });
    }
    // Both requests have to end before the mark is looked at, or its absence would prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(unanswered, 2, 10000);
    QVERIFY(!mark->isVisibleTo(rig.window.get()));
    QCOMPARE(ph->toolTip(), QString());

    // The sensor falls silent: once the query's wait ends, the last value is marked stale.
    QVERIFY(sim.command("silent on"));
    query();
    // The mark comes when the wait for the reply ends, not with the click.
    QTRY_VERIFY_WITH_TIMEOUT(mark->isVisibleTo(rig.window.get()), 10000);
    QCOMPARE(ph->text(), QStringLiteral("7.00")); // the box as the window always left it
    QVERIFY2(ph->toolTip().startsWith(QStringLiteral("读数已过时：最近一次测量没有得到正常回复。"
                                                     "最后一次正常回复：")),
             qPrintable(ph->toolTip()));
    // The time given is that of the last sound reply, long before the query that failed, so it
    // must still be the one taken above.
    QVERIFY2(ph->toolTip().endsWith(answeredAt[0]) || ph->toolTip().endsWith(answeredAt[1]),
             qPrintable(ph->toolTip()));
    QCOMPARE(mark->toolTip(), ph->toolTip());

    // Answered again: current.
    QVERIFY(sim.command("silent off"));
    query();
    QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisibleTo(rig.window.get()), 10000);
    QCOMPARE(ph->toolTip(), QString());

    // The device goes away: stale, and why.
    sim.stop();
    // No query is sent here: losing the port is enough to mark the reading, and the tooltip gives
    // that as the reason instead of the missing reply.
    QTRY_VERIFY_WITH_TIMEOUT(mark->isVisibleTo(rig.window.get()), 10000);
    QVERIFY2(ph->toolTip().startsWith(QStringLiteral("读数已过时：串口已断开（")),
             qPrintable(ph->toolTip()));
}

void TstWindow::messageBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("warning");
    QTest::newRow("plain") << QStringLiteral("请选择端口") << QString() << false;
    QTest::newRow("titled") << QStringLiteral("串口设置保存成功") << QStringLiteral("系统提示")
                            << false;
    QTest::newRow("warning") << QStringLiteral("所选的串行端口已被其他设备所使用!")
                             << QStringLiteral("系统信息") << true;
}

// Tested in two halves: the message that reaches the shower, and the box that is made of it. The
// box is shown without exec(), so the test goes on at once.
void TstWindow::messageBox()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(bool, warning);

    // Through the seam: what the features asked for.
    Rig rig;
    rig.open();
    rig.window->fields().showMessage(Message{text, title, warning});
    QCOMPARE(rig.messages.size(), 1);
    QCOMPARE(rig.messages[0].text, text);
    QCOMPARE(rig.messages[0].title, title);
    QCOMPARE(rig.messages[0].warning, warning);

    // The box the window shows for it.
    const auto box = QtWindowFields::makeMessageBox(rig.messages[0], rig.window.get());
    QCOMPARE(box->text(), text);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->icon(), warning ? QMessageBox::Warning : QMessageBox::NoIcon);
    // One button, so there is just one way to answer and the callers need no result.
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->buttons().size(), 1);
    QVERIFY(box->isModal());
    // The label below counts as visible only when the box is on the screen.
    box->show();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box.get());
    QVERIFY(a);
    if (!title.isEmpty())
        QCOMPARE(a->text(QAccessible::Name), title);
    bool textShown = false;
    // Looks for the text in a label that can be seen, since a box may also hold labels that are
    // empty or hidden.
    for (const QLabel *l : box->findChildren<QLabel *>())
        textShown |= l->text() == text && l->isVisible();
    QVERIFY(textShown);
}

void TstWindow::defaultMessageBoxIsModalAndReturnsWhenClosed()
{
    Rig rig;
    rig.open();
    // The window's own shower, as the program runs it.
    rig.window->fields().setMessageShower(
        [&rig](const Message &m) { QtWindowFields::makeMessageBox(m, rig.window.get())->exec(); });
    QString seen;
    bool wasModal = false;
    // The box runs an event loop of its own and the click does not return until it is closed. This
    // timer fires within that loop and presses OK, without which the test would hang.
    QTimer closer;
    connect(&closer, &QTimer::timeout, &closer, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer may fire before the box is up; it then does nothing and tries again at the
        // next tick.
        if (!box)
            return;
        seen = box->text();
        wasModal = box->isModal();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    // Returns after the box was answered, so what the timer saw is complete by the next line.
    QTest::mouseClick(rig.as<QPushButton>("cmdCom"), Qt::LeftButton);
    closer.stop();
    QCOMPARE(seen, QStringLiteral("请选择端口"));
    QVERIFY(wasModal);
    // With the box gone, nothing is left to block the window.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The names are the captions beside the boxes, so a screen reader says what an operator sees. For
// buttons, labels and frames the text itself does this and the window sets none.
void TstWindow::accessibility_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own"); // the window names it; else Qt does, from its text
    QTest::newRow("txtStationID") << QStringLiteral("设备地址") << true;
    QTest::newRow("txtFunID") << QStringLiteral("功 能 码") << true;
    QTest::newRow("txtStartID") << QStringLiteral("超始地址") << true;
    QTest::newRow("txtDataLength") << QStringLiteral("数据长度") << true;
    QTest::newRow("txtValue(0)") << QStringLiteral("酸碱度") << true;
    QTest::newRow("txtValue(1)") << QStringLiteral("温     度") << true;
    QTest::newRow("txtValue(2)") << QStringLiteral("湿     度") << true;
    QTest::newRow("txtValue(3)") << QStringLiteral("气     压") << true;
    QTest::newRow("txtsetValue(0)") << QStringLiteral("量程缩放系数") << true;
    QTest::newRow("txtsetValue(1)") << QStringLiteral("碱性点") << true;
    QTest::newRow("txtsetValue(2)") << QStringLiteral("酸性点") << true;
    QTest::newRow("txtVH") << QStringLiteral("碱性点") << true;
    QTest::newRow("TXTVL") << QStringLiteral("酸性点") << true;
    QTest::newRow("txtSetID(0)") << QStringLiteral("将地址") << true;
    QTest::newRow("txtSetID(1)") << QStringLiteral("改为") << true;
    QTest::newRow("txtTimerSet") << QStringLiteral("定时时长(ms)") << true;
    QTest::newRow("txtCommand") << QStringLiteral("发送命令:") << true;
    QTest::newRow("txtState") << QStringLiteral("接收命令:") << true;
    QTest::newRow("Combo1") << QStringLiteral("串口号") << true;
    QTest::newRow("Combo2") << QStringLiteral("波特率") << true;
    QTest::newRow("cmdREAD(1)") << QStringLiteral("读出") << false;
    QTest::newRow("comDoOnce") << QStringLiteral("单次") << false;
    QTest::newRow("Label2(13)") << QStringLiteral("地址值范围为：1-35") << false;
    QTest::newRow("Frame7") << QStringLiteral("参数") << false;
    QTest::newRow("imgConnected") << QStringLiteral("绿灯：收到回复，或命令已写出") << true;
}

void TstWindow::accessibility()
{
    QFETCH(QString, name);
    QFETCH(bool, own);
    Rig rig;
    rig.open();
    const QString control = QString::fromLatin1(QTest::currentDataTag());
    QWidget *w = rig.window->control(control);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
    QVERIFY(a);
    // The description carries the control's name in the form, whatever its class.
    QCOMPARE(a->text(QAccessible::Description), control);
    // Checked on the widget and not on the interface, as this tells a name the window set from one
    // Qt took from the text.
    QCOMPARE(w->accessibleName(), own ? name : QString());
    if (qobject_cast<QComboBox *>(w)) {
        // Qt names a list on Linux by its text, and tells its label by a relation (besides
        // the frame around it).
        QStringList labels;
        // Each relation is a pair whose first part is the other interface, here the label. One of
        // them must have the caption as its name; others, such as the frame, may stand beside it.
        for (const auto &label : a->relations(QAccessible::Label))
            labels << label.first->text(QAccessible::Name);
        QVERIFY2(labels.contains(name), qPrintable(labels.join(QLatin1Char('|'))));
    } else {
        QCOMPARE(a->text(QAccessible::Name), name);
    }
}

// The interface is taken once and asked twice: a name set as a fixed text at the start would still
// say 0 after the counter has moved to 17.
void TstWindow::counterReadsItsLiveCount()
{
    Rig rig;
    rig.open();
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(rig.w("lblCounter"));
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("0"));
    rig.window->fields().setText("lblCounter", QStringLiteral("17"));
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("17"));
    QCOMPARE(a->text(QAccessible::Description), QStringLiteral("lblCounter"));
}

// The rows differ in what was typed first: nothing, another text, or the very text that is set
// afterwards. In the last case the box already shows it, and a set that skips equal text would
// leave the typing's undo steps and modified flag.
void TstWindow::boxTakesEachText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before"); // what the operator typed there first
    QTest::addColumn<QString>("text");

    const QString dump = QStringLiteral(" 01 03 04 02 BC 00 00 F9 58");
    const QString echo = QStringLiteral("01 03 00 00 00 02 C4 0B");
    QTest::newRow("txtState: reply into an empty box") << "txtState" << QString() << dump;
    QTest::newRow("txtState: cleared") << "txtState" << dump << QString();
    QTest::newRow("txtState: lines") << "txtState"
                                     << "typed"
                                     << "first\nsecond\n";
    QTest::newRow("txtState: the reply the operator typed") << "txtState" << dump << dump;
    QTest::newRow("txtCommand: echo") << "txtCommand" << QString() << echo;
    QTest::newRow("txtCommand: cleared") << "txtCommand" << echo << QString();
    QTest::newRow("txtCommand: the echo the operator typed") << "txtCommand" << echo << echo;
}

// A text the program sets twice leaves the box as Qt's own setText does, whether or not the
// box already showed it.
void TstWindow::boxTakesEachText()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, text);

    Rig rig;
    rig.open();
    QWidget *w = rig.window->control(box);
    QVERIFY(w);
    w->setFocus();
    // Typed, not set, so that the box has undo steps, a modified flag and a cursor at the end for
    // setText to clear.
    QTest::keyClicks(w, before);
    rig.window->fields().setText(Control(box), text);
    rig.window->fields().setText(Control(box), text);
    QCOMPARE(rig.window->fields().text(Control(box)), text);
    if (auto *lines = qobject_cast<QPlainTextEdit *>(w)) {
        QCOMPARE(lines->toPlainText(), text);
        QVERIFY(!lines->document()->isUndoAvailable());
        QVERIFY(!lines->document()->isModified());
        // The cursor goes to the start in the multi-line box but to the end in the line edit
        // below, which is how Qt's own calls leave them.
        QCOMPARE(lines->textCursor().position(), 0);
        QVERIFY(!lines->textCursor().hasSelection());
    } else {
        auto *line = qobject_cast<QLineEdit *>(w);
        QVERIFY(line);
        QCOMPARE(line->text(), text);
        QVERIFY(!line->isUndoAvailable());
        QVERIFY(!line->isModified());
        QCOMPARE(line->cursorPosition(), text.size());
    }
    // Typing goes on where setText left the cursor.
    QTest::keyClicks(w, QStringLiteral("x"));
    // Only the multi-line box gives a pointer here, and its cursor is at the start: an x typed
    // there comes before the text, and in the line edit after it.
    const bool atStart = qobject_cast<QPlainTextEdit *>(w);
    QCOMPARE(rig.window->fields().text(Control(box)),
             atStart ? QStringLiteral("x") + text : text + QStringLiteral("x"));
}

namespace {

// Tells Chinese text from English by its code points. The range also takes in the marks from
// U+3000 on, such as the ideographic full stop, and an empty text gives false.
bool hasIdeograph(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff)
            return true;
    return false;
}

// A port of the loopback where nothing listens.
quint16 closedTcpPort()
{
    // Listening without a port number lets the system pick a free one. Once the server is closed,
    // a connection to that number is refused.
    QTcpServer server;
    // Zero says that no port could be had; the caller puts it into the address as it is.
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

// Runs after failed tests too. The language is shared by the whole process and most comparisons
// here are with Chinese texts, so an English row must not leave its language to the next test.
void TstWindow::cleanup()
{
    InterfaceLanguage::apply(Language::Chinese);
}

void TstWindow::startupBoxSaysWhatFailed_data()
{
    QTest::addColumn<QByteArray>("content"); // comm.set; none: no file
    QTest::addColumn<QString>("number");     // the port number the seed's text names
    QTest::addColumn<QStringList>("said");   // what the reason holds
    QTest::addColumn<QString>("address");    // txtStationID after start-up
    // A null array stands for no file at all, unlike an empty one, which would be written as an
    // empty file. The address stays at the designed 2, since start-up stopped before setting it.
    QTest::newRow("no comm.set yet")
        << QByteArray() << "0" << QStringList{"还没有串口设置文件", "comm.set", "保存设置"} << "2";
    // The port number 4 was read before the second field failed, so the message can name it.
    QTest::newRow("a field that is no number")
        << QByteArray("4,fast\r\n") << "4" << QStringList{"comm.set", "fast", "保存设置"} << "2";
    QTest::newRow("no rate field")
        << QByteArray("4") << "4" << QStringList{"comm.set", "保存设置"} << "2";
    // The file reads well and the port number is refused later. Start-up has set the address by
    // then, hence 1 and not 2.
    QTest::newRow("a port number the component refuses")
        << QByteArray("0,9600\r\n") << "0" << QStringList{"1-255"} << "1";
}

void TstWindow::startupBoxSaysWhatFailed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, number);
    QFETCH(QStringList, said);
    QFETCH(QString, address);
    Rig rig;
    if (!content.isNull())
        rig.writeSettings(content);
    rig.open();
    rig.window->load();
    QCOMPARE(rig.messages.size(), 1);
    const Message &m = rig.messages[0];
    // The seed's box as it was, its title, no icon; what failed below.
    QCOMPARE(m.text, QStringLiteral("请检查串口端口,串口端口%1无法打开!").arg(number));
    QCOMPARE(m.title, QStringLiteral("VUNO系统出错提示"));
    QCOMPARE(m.warning, false);
    for (const QString &words : said)
        QVERIFY2(m.detail.contains(words), qPrintable(m.detail));
    // Where the file is at fault, its whole path has to be given, so the operator can find it.
    if (said.contains(QStringLiteral("comm.set")))
        QVERIFY(m.detail.contains(rig.settingsPath()));
    const auto box = QtWindowFields::makeMessageBox(m, rig.window.get());
    // The reason goes below the text as informative text, so the first line stays the same
    // whatever went wrong.
    QCOMPARE(box->informativeText(), m.detail);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    // The seed stops at the failing step; the lamp says the port is not open.
    QCOMPARE(rig.as<QLineEdit>("txtStationID")->text(), address);
    QVERIFY(!rig.window->controller().MSComm1().portOpen());
    QCOMPARE(rig.window->fields().indicator(), Indicator::NotConnected);
}

// Four causes in two languages. In three of them the port cannot be opened at start-up and the
// lamp starts red; in the fourth it opens, the lamp is green, and the device goes away later.
void TstWindow::closedPortBoxSaysWhy_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("startLamp"); // after start-up, before any request
    for (const Language l : {Language::Chinese, Language::English}) {
        const char *in = l == Language::Chinese ? " (Chinese)" : " (English)";
        for (const char *why : {"no device", "refused connection", "held by another program"})
            QTest::newRow((QByteArray(why) + in).constData())
                << why << int(l) << int(Indicator::NotConnected);
        QTest::newRow((QByteArray("lost mid-poll") + in).constData())
            << "lost mid-poll" << int(l) << int(Indicator::Connected);
    }
}

void TstWindow::closedPortBoxSaysWhy()
{
    QFETCH(QString, why);
    QFETCH(int, language);
    QFETCH(int, startLamp);
    // Applied before the window is built, so its texts and reasons are in that language from the
    // start.
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    QString device = pty.slavePath();
    // A path in the test's own folder, where nothing of that name has been made.
    if (why == QLatin1String("no device"))
        device = rig.dir.filePath(QStringLiteral("ttyS4"));
    else if (why == QLatin1String("refused connection"))
        device = QStringLiteral("tcp://127.0.0.1:%1").arg(closedTcpPort());
    rig.names.setDevice(4, device);
    // Declared here and not in the branch, so the port it holds stays taken until the test ends.
    CommPort other;
    if (why == QLatin1String("held by another program")) {
        other.setPortNames(rig.names);
        // This second port opens the same device first, so the window's own attempt finds it in
        // use.
        QCOMPARE(other.setCommPort(4), CommError::None);
        QCOMPARE(other.setPortOpen(true), CommError::None);
    }
    rig.writeSettings("4,19200\r\n");
    rig.open();
    rig.window->load();
    // The port's failure to open at start-up shows no box in these cases. The first request brings
    // it up.
    QCOMPARE(rig.texts(), QStringList());
    QCOMPARE(int(rig.window->fields().indicator()), startLamp);
    Controller &c = rig.window->controller();
    if (why == QLatin1String("lost mid-poll")) {
        rig.as<QLineEdit>("txtTimerSet")->setText(QStringLiteral("100"));
        QVERIFY(c.click("cmdOneM"));
        QByteArray sent;
        // A byte on the line shows that polling is running; closing the device earlier would test
        // a loss before the first request instead.
        QVERIFY(QTest::qWaitFor(
            [&] {
                sent += pty.read(1, 1);
                return !sent.isEmpty();
            },
            10000));
        pty.closeMaster();
        // Red at once, before any request finds the port gone.
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->fields().indicator(), Indicator::NotConnected, 10000);
        QVERIFY(c.closedReason().contains(device));
        QCOMPARE(rig.window->fields().toolTip("txtState"), c.closedReason());
        // The next tick of the polling meets the closed port and asks for the box.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.messages.isEmpty(), 10000);
        QVERIFY(c.click("cmdStopOnce"));
    } else {
        QVERIFY(c.click("comDoOnce"));
    }
    // One box for the loss as well, though polling was running: further ticks must not add their
    // own.
    QCOMPARE(rig.messages.size(), 1);
    const Message &m = rig.messages[0];
    // The seed's words whatever the cause, no title, no icon; the cause below them.
    QCOMPARE(m.text, WindowTexts::kPortClosed());
    QVERIFY(m.title.isEmpty());
    QVERIFY(!m.warning);
    // A network device by its host and port.
    QVERIFY2(m.detail.contains(device.section(QStringLiteral("://"), -1)), qPrintable(m.detail));
    QCOMPARE(hasIdeograph(m.detail), Language(language) == Language::Chinese);
    // The box and the controller give the same reason, so it can be read later where the box has
    // been closed.
    QCOMPARE(m.detail, c.closedReason());
    const auto box = QtWindowFields::makeMessageBox(m, rig.window.get());
    QCOMPARE(box->informativeText(), m.detail);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(rig.window->fields().indicator(), Indicator::NotConnected);
}

void TstWindow::tooltipsSayNoReplyAfterTheAllowance_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << int(Language::Chinese);
    QTest::newRow("English") << int(Language::English);
}

void TstWindow::tooltipsSayNoReplyAfterTheAllowance()
{
    QFETCH(int, language);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Pty pty;
    QVERIFY(pty.ok());
    Rig rig;
    rig.names.setDevice(4, pty.slavePath());
    rig.writeSettings("4,19200\r\n");
    rig.open();
    rig.window->load();
    QCOMPARE(rig.window->fields().indicator(), Indicator::Connected);
    QtWindowFields &f = rig.window->fields();
    // A sound reply first: the tooltips say so.
    QVERIFY(rig.window->controller().click("comDoOnce"));
    // Takes the request off the line, so that the read after the second click gets the second
    // request and not what is left of this one.
    QCOMPARE(pty.read(8).size(), 8);
    QVERIFY(pty.write(QByteArray::fromHex("0103040276000a9a56")));
    QTRY_COMPARE_WITH_TIMEOUT(f.toolTip("txtState"), WindowTexts::kVerdictSound(), 10000);
    // Then none: once the allowance has passed they say so, the lamp stays yellow.
    QVERIFY(rig.window->controller().click("comDoOnce"));
    QCOMPARE(pty.read(8).size(), 8);
    // Nothing is written back this time. The text must change from sound to no reply by the
    // passing of time alone.
    QTRY_COMPARE_WITH_TIMEOUT(f.toolTip("txtState"), WindowTexts::kVerdictNoReply(), 10000);
    QCOMPARE(f.indicator(), Indicator::Yellow);
    // Between the lamp's name and the words, the last minute's sound replies: one of two.
    const QString health = QCoreApplication::translate("LineHealth", "最近 1 分钟正确率 %1")
                               .arg(QStringLiteral("50.0 %"));
    // The three lamps share one tooltip, so it reads the same whichever of them is in front.
    for (const char *img : {"imgNotConnected", "ImgYellow", "imgConnected"})
        QCOMPARE(f.toolTip(img), FormLayout::indicatorTip() + QLatin1Char('\n') + health +
                                     QLatin1Char('\n') + WindowTexts::kVerdictNoReply());
}

// The words say what the counters really count, which their short tooltips do not: the error
// counter includes sound frames, the query counter leaves out single queries.
void TstWindow::countersSayWhatTheyCount_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("errors");  // lblErrCounter's What's This
    QTest::addColumn<QString>("queries"); // lblCounter's
    QTest::addColumn<QString>("errorsTip");
    QTest::newRow("Chinese") << int(Language::Chinese) << "收到的帧，正常帧也计入"
                             << "轮询发出的次数，单次不计入"
                             << "误码率";
    QTest::newRow("English") << int(Language::English) << "Frames received, sound ones included"
                             << "Queries sent by polling (Cycle); a single query (Once) is not "
                                "counted"
                             << "Error count";
}

void TstWindow::countersSayWhatTheyCount()
{
    QFETCH(int, language);
    QFETCH(QString, errors);
    QFETCH(QString, queries);
    QFETCH(QString, errorsTip);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Rig rig;
    rig.open();
    // The explanation is in What's This and not in the tooltip, which is compared separately
    // below.
    QCOMPARE(rig.w("lblErrCounter")->whatsThis(), errors);
    QCOMPARE(rig.w("lblCounter")->whatsThis(), queries);
    // The seed's tooltip stays.
    QCOMPARE(rig.w("lblErrCounter")->toolTip(), errorsTip);
    // Shift+F1 asks what a control is.
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    QTest::keyClick(rig.window.get(), Qt::Key_F1, Qt::ShiftModifier);
    QVERIFY(QWhatsThis::inWhatsThisMode());
    // The mode belongs to the application, not to this window, and would take the next click, so
    // it is left before the test ends.
    QWhatsThis::leaveWhatsThisMode();
}

// The window polling the simulated sensor every 300 ms, its first reading shown.
void pollTheSimulator(Rig &rig, SimProcess &sim)
{
    // A failed check here returns from this helper alone. The callers therefore ask
    // currentTestFailed() and leave, or they would go on with a window that was never opened.
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--ph", "7.00"}));
    rig.names.setDevice(4, sim.devicePath());
    rig.writeSettings("4,19200\r\n");
    rig.open();
    rig.window->load();
    // Set before polling starts, as the click takes its period from this box.
    rig.as<QLineEdit>("txtTimerSet")->setText(QStringLiteral("300"));
    QVERIFY(rig.window->controller().click("cmdOneM"));
    QTRY_COMPARE_WITH_TIMEOUT(rig.as<QLineEdit>("txtValue(0)")->text(), QStringLiteral("7.00"),
                              10000);
}

void TstWindow::pausedPollingSaysWhoHoldsTheLine_data()
{
    QTest::addColumn<int>("user"); // LineUse::User
    QTest::addColumn<QString>("who");
    QTest::newRow("the watch") << int(LineUse::User::Watch) << "多传感器监视";
    QTest::newRow("a scan") << int(LineUse::User::Scan) << "总线扫描";
    QTest::newRow("the assistant") << int(LineUse::User::Assistant) << "校准向导";
}

void TstWindow::pausedPollingSaysWhoHoldsTheLine()
{
    QFETCH(int, user);
    QFETCH(QString, who);
    // The simulator is declared first and so destroyed last: the window is gone before its device
    // is.
    SimProcess sim;
    Rig rig;
    pollTheSimulator(rig, sim);
    if (QTest::currentTestFailed())
        return;
    Controller &c = rig.window->controller();
    auto *ph = rig.as<QLineEdit>("txtValue(0)");
    QWidget *mark = rig.window->findChild<QWidget *>(QStringLiteral("lblStaleMark"));
    QVERIFY(!mark->isVisibleTo(rig.window.get()));

    // Another user takes the line: the main window says it is paused, and by whom; the lamp
    // keeps the meaning it has.
    const Indicator lamp = rig.window->fields().indicator();
    // Takes the line without a watch or scan running, since the window's reaction depends on who
    // holds it and not on what they send.
    c.lineUse().take(LineUse::User(user));
    QTRY_VERIFY_WITH_TIMEOUT(mark->isVisibleTo(rig.window.get()), 10000);
    // The mark is the one used for old readings; the words tell a pause, with the name of the
    // holder, from a sensor that does not answer.
    QVERIFY2(ph->toolTip().startsWith(QStringLiteral("主窗口轮询已暂停：%1占用线路").arg(who)),
             qPrintable(ph->toolTip()));
    QCOMPARE(mark->toolTip(), ph->toolTip());
    QCOMPARE(rig.window->fields().indicator(), lamp);

    // Let go: the polling goes on and the reading is current again.
    c.lineUse().letGo(LineUse::User(user));
    // The mark goes with the first reading after the pause, not with the release itself, so it is
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisibleTo(rig.window.get()), 10000);
    QCOMPARE(ph->toolTip(), QString());
    QVERIFY(c.click("cmdStopOnce"));
}

void TstWindow::polledReadingGoesStaleAfterItsPeriod()
{
    SimProcess sim;
    Rig rig;
    pollTheSimulator(rig, sim);
    if (QTest::currentTestFailed())
        return;
    Controller &c = rig.window->controller();
    auto *ph = rig.as<QLineEdit>("txtValue(0)");
    QWidget *mark = rig.window->findChild<QWidget *>(QStringLiteral("lblStaleMark"));
    // The ticks go on but send nothing (CommReady clear, as after a request found the port
    // closed): no reply says so, the reading's age does.
    c.state().CommReady = false;
    // No query goes out, so no missing reply can set the mark. What sets it is the time since the
    // last reading, more than the 300 ms period named in the tooltip.
    QTRY_VERIFY_WITH_TIMEOUT(mark->isVisibleTo(rig.window.get()), 10000);
    QVERIFY2(ph->toolTip().startsWith(QStringLiteral("读数已过时：超过一个轮询周期（300 ms）")),
             qPrintable(ph->toolTip()));
    // Stopped: no reading is due any more.
    QVERIFY(c.click("cmdStopOnce"));
    QTRY_VERIFY_WITH_TIMEOUT(!mark->isVisibleTo(rig.window.get()), 10000);
}

// An index of -1 stands for a control without one, as cmdCuaF. The last column says whether the
// text is too long for the box, which decides both the cursor's place and the tooltip.
void TstWindow::coefficientBoxShowsItsStartAndNamesTheField_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("buttonIndex");
    QTest::addColumn<int>("row"); // txtsetValue(row)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named"); // on the lamp's tooltip
    QTest::addColumn<bool>("wider");    // than its box
    QTest::newRow("a negative coefficient written") << "cmdSet" << 0 << 0 << "-0.002004008"
                                                    << "量程缩放系数“-0.002004008”" << true;
    QTest::newRow("a reading that is no number") << "cmdCuaF" << -1 << 2 << "abc"
                                                 << "酸性点原始读数“abc”" << false;
}

void TstWindow::coefficientBoxShowsItsStartAndNamesTheField()
{
    QFETCH(QString, button);
    QFETCH(int, buttonIndex);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    QFETCH(bool, wider);
    Rig rig;
    rig.open();
    auto *edit = rig.as<QLineEdit>(QStringLiteral("txtsetValue(%1)").arg(row).toUtf8().constData());
    // Taken before the text is set, to show that a long value does not widen the box.
    const QSize seed = edit->size();
    rig.window->fields().setText(Control("txtsetValue", row), typed);
    // Its seed width; a value wider than it shows its start (the sign) and is whole in its
    // tooltip.
    QCOMPARE(edit->size(), seed);
    // Checks the row itself against the font in use: a text that unexpectedly fits, or does not,
    // fails here and not in the cursor check below.
    QCOMPARE(edit->fontMetrics().horizontalAdvance(typed) > edit->contentsRect().width() - 4,
             wider);
    // With the cursor at 0 the box scrolls to its start, so the minus sign of -0.002004008 can be
    // seen. A text that fits keeps the cursor at its end, at 3 for "abc".
    QCOMPARE(edit->cursorPosition(), wider ? 0 : int(typed.size()));
    QCOMPARE(edit->toolTip(), wider ? typed : QString());
    QVERIFY(rig.window->controller().click(Control(button, buttonIndex)));
    QCOMPARE(rig.texts(), QStringList{QStringLiteral("你输入的值有误!")});
    // The box says the same for each wrong value, so the lamp's tooltip is where the field and
    // what was typed in it are named.
    const QString tip = rig.window->fields().toolTip("imgNotConnected");
    QVERIFY2(tip.contains(named), qPrintable(tip));
}

// The widgets need a full application with a display platform, unlike the tests that run on a core
// application.
QTEST_MAIN(TstWindow)
#include "tst_window.moc"
