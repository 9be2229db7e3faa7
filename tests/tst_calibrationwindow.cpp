/*
 * Drives the calibration and records windows through real clicks and key presses and compares what
 * they show, store and export. A typical test starts a simulated sensor, connects it through a
 * link rig, shows a window, then alternates simulator commands with waits on the assistant's live
 * state. Questions raised on the way go to one handler, which notes them in the shared answers and
 * replies from the same struct, so a test sets its replies before the click that asks. Files
 * handed to the desktop land in the viewer's list. Both are emptied between tests, while the
 * temporary folder with stores and settings lasts for the whole run.
 */
#include "app/calibration/calibrationtexts.h"
#include "app/calibration/calibrationwindow.h"
#include "app/calibration/driftchart.h"
#include "app/calibration/recordswindow.h"
#include "app/messageseam.h"
#include "features/calibration/duetable.h"
#include "features/calibration/recordsschema.h"
#include "features/calibration/recordstable.h"
#include "features/calibration/stabilitytext.h"
#include "fixtures/assistantsettings.h"
#include "fixtures/linkrig.h"
#include "fixtures/postgresserver.h"
#include "fixtures/simprocess.h"
#include "fixtures/windowwords.h"
#include "translations/language.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTranslator>
#include <QUrl>

// The calibration window and the records window, offscreen, against the simulator: the
// operator's clicks on the window's own buttons, every box and file question answered through
// the message seam, the desktop's viewer replaced by a handler that notes what it was asked.

namespace {

// Notes the files the windows ask the desktop to open.
class Viewer : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to remain a slot of this name taking one QUrl, because the desktop service is given its
    // name as a string and looks it up at run time.
    void open(const QUrl &url) { opened << url; }
};

// What the seam's handler has been asked, oldest first, and what it replies. The replies are not
// tied to a kind of question: each one carries the yes, the path and the password, and the asking
// code uses the part it needs. A default-made value says yes with no path and no password.
struct Answers {
    QList<Seam::Asked> asked;
    QString savePath;
    QString password;
    bool yes = true;
};

// A language in which every ideograph reads x, so a text left untranslated still shows one.
class Latin : public QTranslator {
public:
    // A translator with no file loaded reports itself empty, and Qt then installs it without
    // telling the widgets that the language changed. Saying false here is what makes the windows
    // retranslate.
    bool isEmpty() const override { return false; }
    // Works from the source text alone, ignoring context, disambiguation and number, so no
    // catalogue is needed and a new text is covered as soon as it goes through translation.
    QString translate(const char *, const char *source, const char *, int) const override
    {
        QString out = QString::fromUtf8(source);
        // The bound lies below the range withIdeographs looks for, so whatever that helper could
        // find has been replaced in a translated text. Signs such as ° and ± are below it and stay
        // as they are.
        for (QChar &c : out)
            if (c.unicode() >= 0x2000)
                c = QLatin1Char('x');
        return out;
    }
};

// Picks the words that still hold a character from 0x3000 to 0x9fff, which takes in CJK
// punctuation such as 、 as well as the ideographs. An empty result means that no Chinese is left.
QStringList withIdeographs(const QStringList &words)
{
    QStringList out;
    for (const QString &w : words)
        for (const QChar c : w)
            if (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff) {
                out << w;
                // One hit is enough; going on would list the same word once for each of its
                // ideographs.
                break;
            }
    return out;
}

// Looks through the whole tree of children, so a widget on a page that is not current is found
// too. When the name or the type does not match, the result is null and the warning names the
// widget, which explains a failure further on.
template <typename W> W *find(QWidget &window, const char *name)
{
    W *w = window.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qWarning() << "no" << name;
    return w;
}

// Gives the label's raw text, markup included, which is why many checks use contains instead of
// equality. A missing label reads as an empty string, so a wait on it simply runs out.
QString textOf(QWidget &window, const char *name)
{
    const QLabel *l = find<QLabel>(window, name);
    return l ? l->text() : QString();
}

// Clicks as an operator could: a button that is disabled, hidden or on a page not shown is refused
// with false, and QVERIFY around the call turns that into a failure. Without the check a test
// could go on after a click that did nothing.
bool click(QWidget &window, const char *name)
{
    QPushButton *b = find<QPushButton>(window, name);
    if (!b || !b->isEnabled() || !b->isVisible())
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, apart from the reserved names:
// initTestCase and cleanupTestCase frame the run, cleanup follows each test and each data row, and
// a slot ending in _data supplies the rows of its namesake.
class TstCalibrationWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void pagesFromSensorToCertificate();
    void unusableStoreOffersTheRecordAsCsv();
    void recordsWindowListsMarksAndExports();
    void recordsWindowShowsDueDatesAndDrift();
    void sharedStoreAsksForItsPassword();
    void everyTextFollowsTheLanguage();
    void sensorPageOpensTheSensorsLine();
    void addressBoxTakesWholeNumbersOnly_data();
    void addressBoxTakesWholeNumbersOnly();
    void notStableNamesTheCriteria_data();
    void notStableNamesTheCriteria();
    void enterGoesOnAndCancelAsks_data();
    void enterGoesOnAndCancelAsks();

private:
    // Holds the settings, the stores and the exported files. Each test names its own store file
    // here, because records left by one test would change the numbers and row counts another one
    // expects; the rows of one data-driven test do share a file.
    QTemporaryDir m_dir;
    Viewer m_viewer;
    // The handler set in initTestCase reads this at the moment of each question, so a change made
    // between two clicks holds for the next question.
    Answers m_answers;
};

void TstCalibrationWindow::initTestCase()
{
    // The settings the windows remember stay in the test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    // Chinese, as the program starts: the texts the core shares with the tool come translated.
    QVERIFY(InterfaceLanguage::apply(Language::Chinese));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_viewer, "open");
    Seam::setHandler([this](QWidget *, const Seam::Asked &a) {
        m_answers.asked << a;
        Seam::Answer answer;
        answer.yes = m_answers.yes;
        answer.path = m_answers.savePath;
        answer.text = m_answers.password;
        return answer;
    });
}

// Both handlers refer to members of this object, so they are taken away while it still exists.
void TstCalibrationWindow::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    Seam::setHandler({});
}

// Without this, a refusal or a save path set by one test would answer the next one's questions,
// and checks on the number of questions would count old ones.
void TstCalibrationWindow::cleanup()
{
    m_answers = Answers();
    m_viewer.opened.clear();
}

// Walks a whole calibration, page by page, from the empty tag to the certificate and then opens
// the window afresh. The stack's index runs from 0 to 6 while the step label counts from 1, so
// index 5 reads as step 6 of 7.
void TstCalibrationWindow::pagesFromSensorToCertificate()
{
    SimProcess sim;
    // With the noise off the raw values are exact, so readings, errors and the coefficient can be
    // compared as text further down.
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    // The window takes its address from the main form's station box, which the check on txtAddress
    // below confirms.
    rig.form.setText("txtStationID", QStringLiteral("1"));
    const QString store = m_dir.filePath(QStringLiteral("walk.sqlite"));
    // The default limits ask for 30 s of watching, as notStableNamesTheCriteria shows, and the
    // waits here end after 5 s, so the window gets quicker settings.
    CalibrationWindow w(rig.c(), nullptr, fastAssistant(), store);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *pages = find<QStackedWidget>(w, "stkSteps");
    QVERIFY(pages);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(textOf(w, "lblStep"), QStringLiteral("第 1 步（共 7 步）：传感器"));
    QCOMPARE(find<QLineEdit>(w, "txtAddress")->text(), QStringLiteral("1"));

    // No tag: refused with a reason, the page stays.
    find<QLineEdit>(w, "txtTag")->clear();
    QVERIFY(click(w, "cmdNext"));
    QCOMPARE(m_answers.asked.size(), 1);
    QCOMPARE(m_answers.asked.first().message.text, QStringLiteral("请填写位号，记录按位号归档。"));
    QCOMPARE(pages->currentIndex(), 0);
    find<QLineEdit>(w, "txtTag")->setText(QStringLiteral("PH-101"));
    find<QLineEdit>(w, "txtOperator")->setText(QStringLiteral("王工"));
    // Enter in a box goes on, as 下一步 does.
    QTest::keyClick(find<QLineEdit>(w, "txtOperator"), Qt::Key_Return);
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(textOf(w, "lblInstructionAlkaline").contains(QLatin1String("9.18")));
    QVERIFY(!find<QPushButton>(w, "cmdNext")->isEnabled()); // not before the point is taken
    // The > ties the word to the end of a markup tag. Without it a longer word that ends in the
    // same characters, such as one for not stable, could match as well.
    QVERIFY(QTest::qWaitFor([&] { return textOf(w, "lblStabilityAlkaline").contains(">稳定："); },
                            5000));
    QCOMPARE(textOf(w, "lblRawAlkaline"), QStringLiteral("2000"));
    QCOMPARE(textOf(w, "lblTemperatureAlkaline"), QStringLiteral("温度：25.00 °C"));
    QCOMPARE(textOf(w, "lblBufferAlkaline"), QStringLiteral("9.18 缓冲液在该温度下的 pH：9.18"));
    QVERIFY(textOf(w, "lblSettleAlkaline").startsWith(QStringLiteral("稳定用时：")));
    // As found: what the sensor shows (its own 7.00) against the buffer, and the limit.
    QVERIFY2(textOf(w, "lblShownPhAlkaline")
                 .contains(QStringLiteral("传感器显示 pH 7.00，误差 -2.180（验收限 ±0.05）")),
             qPrintable(textOf(w, "lblShownPhAlkaline")));
    QVERIFY(click(w, "cmdTakeAlkaline"));
    QCOMPARE(textOf(w, "lblTakenAlkaline"), QStringLiteral("已取点：原始读数 2000"));
    QVERIFY(click(w, "cmdNext"));
    QCOMPARE(pages->currentIndex(), 2);

    // Taken while it still moves: only after a yes.
    QVERIFY(sim.command("raw 1000"));
    // Waits until the window has read the new value; before that the page could still be judging
    // the 2000 of the first buffer.
    QVERIFY(
        QTest::qWaitFor([&] { return textOf(w, "lblRawAcid") == QLatin1String("1000"); }, 5000));
    m_answers.yes = false;
    // The reading may already have settled by the time the wait above returns, and then there is
    // no question to check. The branch is therefore taken only while the assistant still calls the
    // reading unstable.
    if (!w.assistant().live().stable) {
        QVERIFY(click(w, "cmdTakeAcid"));
        // The expected reason is built from the live state right after the click, since the
        // seconds watched and the spread in the text depend on when the click came.
        QCOMPARE(
            m_answers.asked.last().message.text,
            QStringLiteral("读数尚未稳定：%1。仍要取这个点吗？")
                .arg(StabilityText::notStable(w.assistant().live(), w.assistant().settings())));
        QVERIFY(!w.assistant().live().taken);
    }
    // Back to yes before the walk goes on, so that a later question does not stop it.
    m_answers.yes = true;
    QVERIFY(QTest::qWaitFor([&] { return w.assistant().live().stable; }, 5000));
    QVERIFY(click(w, "cmdTakeAcid"));
    QVERIFY(click(w, "cmdNext"));
    QCOMPARE(pages->currentIndex(), 3);
    QVERIFY(QTest::qWaitFor([&] { return textOf(w, "lblCoefficient") == "2.004008"; }, 5000));
    QCOMPARE(textOf(w, "lblHint"), QStringLiteral("在提示范围 0.2–5.0 之内。"));

    QVERIFY(click(w, "cmdNext"));
    QCOMPARE(pages->currentIndex(), 4);
    QVERIFY(QTest::qWaitFor([&] { return textOf(w, "lblWriteStatus").contains("已验证"); }, 5000));
    QVERIFY(textOf(w, "lblWriteStatus").contains(QStringLiteral("写入值 200，读回值 200")));
    QVERIFY(!find<QPushButton>(w, "cmdRetry")->isVisible());
    find<QLineEdit>(w, "txtNote")->setText(QStringLiteral("新探头"));
    // Set up before the check page is entered, so the spy sees a signal sent at any time from here
    // on. The count is still 0 after the check point is taken and becomes 1 on leaving the page:
    // the record belongs to that last step.
    QSignalSpy recorded(&w, &CalibrationWindow::recorded);
    QVERIFY(click(w, "cmdNext"));
    // As left: the check in the 6.86 buffer (6.865 at 25 degC).
    QCOMPARE(pages->currentIndex(), 5);
    QCOMPARE(textOf(w, "lblStep"), QStringLiteral("第 6 步（共 7 步）：核查"));
    QVERIFY(textOf(w, "lblInstructionCheck").contains(QLatin1String("6.86")));
    QVERIFY(sim.command("ph 6.87"));
    // Three things have to hold together. Stable alone could still refer to the reading before the
    // command, and the label is what the operator sees. The error is 6.87 - 6.865 = 0.005.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return w.assistant().live().stable && w.assistant().live().ph == 6.87 &&
                   textOf(w, "lblShownPhCheck").contains(QStringLiteral("误差 0.005"));
        },
        5000));
    QVERIFY(click(w, "cmdTakeCheck"));
    QCOMPARE(recorded.size(), 0);
    QVERIFY(click(w, "cmdNext"));
    QCOMPARE(pages->currentIndex(), 6);
    QCOMPARE(recorded.size(), 1);
    // Found at -2.180, outside the limit of ±0.05, and left at 0.005, inside it: the sensor needed
    // the adjustment and passed after it.
    QCOMPARE(w.assistant().record().verdict, Acceptance::Adjusted);
    QVERIFY(textOf(w, "lblRecord").contains(QStringLiteral("记录已保存，编号 1。")));
    // The button for the file is a way out for a record that could not be stored; here the store
    // took it.
    QVERIFY(!find<QPushButton>(w, "cmdSaveCsv")->isVisible());

    m_answers.savePath = m_dir.filePath(QStringLiteral("certificate.pdf"));
    QVERIFY(click(w, "cmdCertificate"));
    QCOMPARE(m_answers.asked.last().kind, Seam::Asked::Kind::SaveFile);
    QVERIFY(m_answers.asked.last().suggested.endsWith(QLatin1String(".pdf")));
    // The certificate is opened once, from the very path the save question returned.
    QCOMPARE(m_viewer.opened, QList<QUrl>{QUrl::fromLocalFile(m_answers.savePath)});
    QFile pdf(m_answers.savePath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Each PDF file starts with these five bytes, so this tells a written document from an empty
    // or foreign file without judging its layout.
    QVERIFY(pdf.read(5) == "%PDF-");
    // The window's language first, the other one offered; where it went is said, with the
    // folder a click away.
    QCOMPARE(m_answers.asked.last().filter,
             QStringLiteral("PDF 文件，中文证书 (*.pdf);;PDF 文件，英文证书 (*.pdf)"));
    QVERIFY(find<QWidget>(w, "lblSaved")->isVisible());
    QVERIFY(textOf(w, "lblSaved").contains(m_answers.savePath));
    QVERIFY(find<QPushButton>(w, "cmdOpenFolder")->isVisible());

    QVERIFY(click(w, "cmdNext")); // 完成
    // The window may close a little after the click, so its going is waited for.
    QVERIFY(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
    // The result also reaches the main form's boxes, outside the calibration window.
    QCOMPARE(rig.text(Control("txtsetValue", 0)), QStringLiteral("2.000"));
    QCOMPARE(rig.text("txtDataLength"), QStringLiteral("2"));

    // Opened again: a fresh start. The tag is not filled in (the next sensor at this address
    // is another one), but offered.
    w.show();
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(find<QLineEdit>(w, "txtTag")->text(), QString());
    QCOMPARE(find<QComboBox>(w, "lstTag")->itemText(0), QStringLiteral("PH-101"));
    QCOMPARE(find<QLineEdit>(w, "txtOperator")->text(), QStringLiteral("王工"));
    w.close();
    QVERIFY(!w.assistant().running());
}

// Runs a calibration against a store the program cannot use. The walk must still reach its end,
// say why nothing was stored and leave the record in a CSV file.
void TstCalibrationWindow::unusableStoreOffersTheRecordAsCsv()
{
    const QString store = m_dir.filePath(QStringLiteral("newer.sqlite"));
    {
        // Opening creates a valid store first, so that the version number set below is the one
        // thing wrong with it. The inner scope lets go of the file before the next block touches
        // it.
        CalibrationStore s(store);
        QVERIFY(s.open().ok());
    }
    {
        // A database of a later version of the program.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(store);
        QVERIFY(db.open());
        // SQLite keeps this number in the file's header for the application's own use; raising it
        // makes the store look newer than the program knows.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 9"));
        db.close();
    }
    // Called after the block has ended, because Qt wants no QSqlDatabase object on a connection
    // when it is removed.
    QSqlDatabase::removeDatabase("newer");
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    CalibrationWindow w(rig.c(), nullptr, fastAssistant(), store);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The address typed, then a tag of the operator's own.
    auto *address = find<QLineEdit>(w, "txtAddress");
    address->setFocus();
    address->setText(QStringLiteral("1"));
    find<QLineEdit>(w, "txtTag")->setText(QStringLiteral("PH-7"));
    find<QLineEdit>(w, "txtOperator")->clear(); // no operator: an empty column
    QVERIFY(click(w, "cmdNext"));
    QVERIFY(QTest::qWaitFor([&] { return w.assistant().live().stable; }, 5000));
    QVERIFY(click(w, "cmdTakeAlkaline"));
    QVERIFY(click(w, "cmdNext"));
    QVERIFY(sim.command("raw 1000"));
    // Stable alone could still describe the 2000 of the first buffer, so the raw value is waited
    // for too.
    QVERIFY(QTest::qWaitFor(
        [&] { return w.assistant().live().stable && w.assistant().live().raw == 1000; }, 5000));
    QVERIFY(click(w, "cmdTakeAcid"));
    QVERIFY(click(w, "cmdNext"));
    QVERIFY(QTest::qWaitFor([&] { return w.assistant().computed(); }, 5000));
    QVERIFY(click(w, "cmdNext"));
    // The write runs in the background; the walk goes on once it has an outcome of whatever kind.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return w.assistant().write().outcome != CalibrationAssistant::WriteOutcome::Pending;
        },
        5000));
    QVERIFY(click(w, "cmdNext"));
    QVERIFY(QTest::qWaitFor([&] { return w.assistant().live().stable; }, 5000));
    QVERIFY(click(w, "cmdTakeCheck"));
    // The path has to be there before the click, since that click leads to both the question and
    // the file dialog.
    m_answers.savePath = m_dir.filePath(QStringLiteral("record.csv"));
    QVERIFY(click(w, "cmdNext"));
    // The calibration ran; the box says why the record is not stored and offers the file.
    QCOMPARE(m_answers.asked.size(), 2);
    QCOMPARE(m_answers.asked[0].kind, Seam::Asked::Kind::Question);
    QVERIFY(m_answers.asked[0].message.text.contains(QStringLiteral("由更新版本的 phcal 写入")));
    QCOMPARE(m_answers.asked[1].kind, Seam::Asked::Kind::SaveFile);
    QVERIFY(find<QPushButton>(w, "cmdSaveCsv")->isVisible());
    QFile csv(m_answers.savePath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // A text of two lines, each ended by a line feed, splits into three parts, the last one empty.
    QCOMPARE(lines.size(), 3); // header, record, the last line's end
    // The two commas after the tag are the operator's empty column.
    QVERIFY(lines[1].contains(",PH-7,,9.18/4.01,"));
    QVERIFY(lines[1].contains(",2.004008,200,200,yes,no,"));
    // The store still reports the newer schema after the run, so the window did not replace or
    // downgrade it.
    CalibrationStore s(store);
    QCOMPARE(s.open().problem, CalibrationStore::Problem::NewerSchema);
}

// Covers the list of records: its order, the mark on a tag's latest record, the change against the
// one before, the filter by address and both exports.
void TstCalibrationWindow::recordsWindowListsMarksAndExports()
{
    const QString store = m_dir.filePath(QStringLiteral("list.sqlite"));
    {
        CalibrationStore s(store);
        CalibrationRecord r;
        r.tag = QStringLiteral("PH-101");
        r.address = 1;
        r.bufferPair = QStringLiteral("9.18/4.01");
        r.coefficient = QStringLiteral("2.0");
        r.verified = true;
        // The first record is a day old and the second an hour younger. PH-102 then reuses the
        // second one's time, so the two differ in the order they were added.
        r.utcMs = QDateTime::currentMSecsSinceEpoch() - 86400000;
        QVERIFY(s.add(r).ok());
        r.coefficient = QStringLiteral("2.1");
        r.utcMs += 3600000;
        QVERIFY(s.add(r).ok());
        r.tag = QStringLiteral("PH-102");
        r.address = 2;
        QVERIFY(s.add(r).ok());
    }
    RecordsWindow w(nullptr, store);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *view = find<QTableView>(w, "lstRecords");
    QVERIFY(view);
    QAbstractItemModel *m = view->model();
    QCOMPARE(m->rowCount(), 3);
    // Row 0 is PH-102, row 1 the newer record of PH-101 and row 2 its older one. The change in row
    // 1 is taken within the tag: 2.1 - 2.0 = +0.1000.
    QCOMPARE(m->index(1, RecordsTable::Tag).data().toString(), QStringLiteral("PH-101（最新）"));
    QCOMPARE(m->index(1, RecordsTable::Change).data().toString(), QStringLiteral("+0.1000"));
    QVERIFY(m->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    // The bold type follows the tag's latest record, so the older one of PH-101 must not have it.
    QVERIFY(!m->index(2, 0).data(Qt::FontRole).value<QFont>().bold());

    find<QLineEdit>(w, "txtAddress")->setText(QStringLiteral("1"));
    // The filter acts on typing, without a button, and the export below writes the filtered rows,
    // not the whole store.
    QCOMPARE(m->rowCount(), 2);
    m_answers.savePath = m_dir.filePath(QStringLiteral("export.csv"));
    QVERIFY(click(w, "cmdExport"));
    QFile csv(m_answers.savePath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll().count('\n'), 3); // header and the two rows shown

    // A certificate of the selected record, opened for the operator.
    m_answers.savePath = m_dir.filePath(QStringLiteral("list.pdf"));
    view->selectRow(0);
    QVERIFY(click(w, "cmdCertificate"));
    QCOMPARE(m_viewer.opened, QList<QUrl>{QUrl::fromLocalFile(m_answers.savePath)});
}

// Checks the list of due dates and the drift chart. Four days' worth of dates would not do here,
// so the records are placed relative to now and the result does not depend on the day of the run.
void TstCalibrationWindow::recordsWindowShowsDueDatesAndDrift()
{
    const QString store = m_dir.filePath(QStringLiteral("due.sqlite"));
    const qint64 day = 86400000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        CalibrationStore s(store);
        CalibrationRecord r;
        r.tag = QStringLiteral("PH-NEW");
        r.address = 1;
        r.bufferPair = QStringLiteral("9.18/4.01");
        r.alkaline.nominal = 9.18;
        r.acid.nominal = 4.01;
        r.check.nominal = 6.86;
        r.check.shownPh = 6.87;
        // An electrode that ages: its coefficient walks, its error as found grows.
        const struct {
            qint64 ago;
            const char *coefficient;
            double alkaline;
            // Found errors of the first set are 9.19 - 9.18 and 4.02 - 4.01, both 0.01; of the
            // second 9.25 - 9.18 = 0.07 and 3.93 - 4.01 = -0.08.
            double acid;
        } calibrations[] = {{100, "2.0", 9.19, 4.02}, {20, "2.1", 9.25, 3.93}};
        for (const auto &c : calibrations) {
            r.utcMs = now - c.ago * day;
            r.coefficient = QString::fromLatin1(c.coefficient);
            r.alkaline.shownPh = c.alkaline;
            r.acid.shownPh = c.acid;
            // Judged anew for each record, since the verdict depends on the pH values just filled
            // in.
            r.verdict = r.judge();
            QVERIFY(s.add(r).ok());
        }
        r.tag = QStringLiteral("PH-OLD");
        // The other fields stay as the loop left them. This record is added last and yet is the
        // oldest, so a list sorted by insertion instead of time would fail the checks on the
        // records below.
        r.utcMs = now - 200 * day; // due 20 days ago
        QVERIFY(s.add(r).ok());
    }
    // The store of the program's settings (records/store), as a team's shared one is named.
    QSettings().setValue(QStringLiteral("records/store"), store);
    RecordsWindow w(nullptr);
    // Removed before the window is even shown: it has to have picked its store when it was made,
    // and the tests that follow must not find the setting.
    QSettings().remove(QStringLiteral("records/store"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *due = find<QTableView>(w, "lstDue");
    QVERIFY(due);
    QAbstractItemModel *m = due->model();
    // Three records give two rows, because the due list has one row for a tag and counts from its
    // latest calibration.
    QCOMPARE(m->rowCount(), 2);
    // Overdue first, marked.
    QCOMPARE(m->index(0, DueTable::Tag).data().toString(), QStringLiteral("PH-OLD"));
    QVERIFY(m->index(0, DueTable::DaysLeft).data().toString().startsWith(QStringLiteral("逾期 ")));
    QCOMPARE(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 215, 215));
    QCOMPARE(m->index(1, DueTable::Tag).data().toString(), QStringLiteral("PH-NEW"));
    QCOMPARE(m->index(1, DueTable::Verdict).data().toString(), QStringLiteral("已调整"));
    QVERIFY(!m->index(1, 0).data(Qt::BackgroundRole).isValid());
    // The drift of the first due tag, then of the record chosen.
    auto *drift = w.findChild<DriftChart *>(QStringLiteral("chtDrift"));
    QVERIFY(drift);
    QCOMPARE(drift->tag(), QStringLiteral("PH-OLD"));
    // Choosing a record moves the chart to that record's tag, replacing the one it started with.
    find<QTableView>(w, "lstRecords")->selectRow(0); // the newest: PH-NEW
    QCOMPARE(drift->tag(), QStringLiteral("PH-NEW"));
    QCOMPARE(drift->points().size(), 2);
    QCOMPARE(drift->points()[0].coefficient, std::optional<double>(2.0));
    QCOMPARE(drift->points()[1].coefficient, std::optional<double>(2.1));
    // The larger of the two points' errors (no temperature: against the bottle value): 0.01,
    // then -0.08 (3.93 in 4.01).
    QCOMPARE(drift->points()[0].foundError, std::optional<double>(0.01));
    // Of 0.07 and -0.08 the one with the larger magnitude is kept, with its sign, so the chart can
    // show which way the electrode went.
    QCOMPARE(drift->points()[1].foundError, std::optional<double>(-0.08));
}

// Opens a store on a real PostgreSQL server whose login needs a password, once with the question
// cancelled and once with it answered.
void TstCalibrationWindow::sharedStoreAsksForItsPassword()
{
    PostgresServer pg;
    const QString why = pg.start();
    QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("PostgreSQL could not be started: ") + why));
    // The schema script has to run before the login is made, because IN ROLE needs the role
    // phcal_technician to exist by then. The first part of the result is compared with 0 for
    // success.
    QCOMPARE(pg.psql(RecordsSchema::postgresqlScript()).first, 0);
    QCOMPARE(pg.psql(QStringLiteral("CREATE ROLE li LOGIN PASSWORD 'li-secret' IN ROLE "
                                    "phcal_technician"))
                 .first,
             0);
    // Neither PGPASSWORD nor a ~/.pgpass gives it.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // The PostgreSQL client looks for its password file under the home folder, so an empty one
    // makes sure that none is found; the old value is put back once the second window has
    // connected.
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("PGPASSWORD");
    // Counts the password questions alone, so another box the window may raise does not disturb
    // the result.
    const auto asks = [this] {
        return std::count_if(
            m_answers.asked.cbegin(), m_answers.asked.cend(),
            [](const Seam::Asked &a) { return a.kind == Seam::Asked::Kind::Password; });
    };
    {
        // Cancelled: the window says the login was not accepted.
        m_answers.yes = false;
        RecordsWindow w(nullptr, pg.url(QStringLiteral("li")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(asks(), 1);
        QVERIFY2(textOf(w, "lblStatus").contains(QStringLiteral("不接受该登录")),
                 qPrintable(textOf(w, "lblStatus")));
    }
    // cleanup runs only after the whole test, so the cancelled round's question and its no are
    // cleared here by hand.
    m_answers = Answers();
    m_answers.password = QStringLiteral("li-secret");
    RecordsWindow w(nullptr, pg.url(QStringLiteral("li")));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    qputenv("HOME", oldHome);
    QCOMPARE(asks(), 1);
    QVERIFY(m_answers.asked.first().message.text.contains(QStringLiteral("记录服务器需要密码")));
    // The question may say what is needed but must not show the password itself.
    QVERIFY(!m_answers.asked.first().message.text.contains(QStringLiteral("li-secret")));
    // Reading a count, even of 0 records, shows that the login was accepted.
    QCOMPARE(textOf(w, "lblStatus"), QStringLiteral("共 0 条记录"));
    // Asked once: the store keeps it while the window lives.
    w.reload();
    QCOMPARE(asks(), 1);
}

// Switches the language while both windows are open and looks for Chinese left behind, then
// switches back and expects the first texts again.
void TstCalibrationWindow::everyTextFollowsTheLanguage()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    rig.form.setText("txtStationID", QStringLiteral("1"));
    CalibrationWindow w(rig.c(), nullptr, fastAssistant(),
                        m_dir.filePath(QStringLiteral("lang.sqlite")));
    RecordsWindow records(nullptr, m_dir.filePath(QStringLiteral("lang.sqlite")));
    w.show();
    records.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    find<QLineEdit>(w, "txtTag")->setText(QStringLiteral("T-1"));
    const QStringList chinese = shownWords(&w);
    // Guards the test itself: if no Chinese were found at the start, finding none later would
    // prove nothing.
    QVERIFY(!withIdeographs(chinese).isEmpty());

    Latin latin;
    QVERIFY(QCoreApplication::installTranslator(&latin));
    // The change of language reaches the widgets through the event loop, which the retrying
    // compare keeps running; a plain compare could come too early.
    QTRY_COMPARE(withIdeographs(shownWords(&w)), QStringList());
    QCOMPARE(withIdeographs(shownWords(&records)), QStringList());
    // A page shown after the change speaks the new language too.
    QVERIFY(click(w, "cmdNext"));
    // Waits for a reading, so that the labels filled from live values have text when they are
    // searched.
    QVERIFY(QTest::qWaitFor([&] { return w.assistant().live().temperature.has_value(); }, 5000));
    QCOMPARE(withIdeographs(shownWords(&w)), QStringList());

    QVERIFY(QCoreApplication::removeTranslator(&latin));
    QVERIFY(click(w, "cmdBack"));
    // Compares the full list of words and not just the ideographs, so a text that kept its x or
    // was lost on the way back shows up. Going back first matters, as the list was taken on the
    // sensor page.
    QTRY_COMPARE(shownWords(&w), chinese);
}

// The sensor page can open the serial line itself. The test first picks a port that fails, then
// the right one, and checks that the main form's port ends up open at the chosen rate.
void TstCalibrationWindow::sensorPageOpensTheSensorsLine()
{
    // The sensor answers at 9600 only; the window's port is closed, its rate 19200.
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0", "--baud", "9600"}));
    QVERIFY(sim.command("raw 2000"));
    LinkRig rig;
    // Port 5 points to a device that does not exist, which gives the failing choice below
    // something certain to fail on.
    rig.names.setDevice(5, m_dir.filePath(QStringLiteral("no-such-device")));
    QVERIFY(rig.load(sim.devicePath()));
    rig.port().setPortOpen(false);
    rig.form.setText("txtStationID", QStringLiteral("1"));
    CalibrationWindow w(rig.c(), nullptr, fastAssistant(),
                        m_dir.filePath(QStringLiteral("line.sqlite")));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *port = find<QComboBox>(w, "lstPort");
    auto *baud = find<QComboBox>(w, "lstBaud");
    QCOMPARE(port->currentText(), QStringLiteral("COM4"));
    QCOMPARE(baud->currentText(), QStringLiteral("19200"));
    QVERIFY(
        textOf(w, "lblLine").contains(QStringLiteral("主窗口的线路：COM4，19200 波特，未打开")));
    find<QLineEdit>(w, "txtTag")->setText(QStringLiteral("PH-1"));

    // A port that does not open: the window's own message, the reason, and the page stays.
    port->setCurrentIndex(4);
    baud->setCurrentIndex(1);
    // Empties the form's list of messages, so the compare below sees just what this click caused.
    rig.form.takeMessages();
    QVERIFY(click(w, "cmdNext"));
    QCOMPARE(find<QStackedWidget>(w, "stkSteps")->currentIndex(), 0);
    QCOMPARE(rig.form.takeMessages(),
             QStringList{QStringLiteral("所选的串行端口已被其他设备所使用!")});
    // The failure is told twice: the form gives its own message about the port, and the
    // calibration window gives its refusal through the seam.
    QCOMPARE(m_answers.asked.last().message.text,
             CalibrationTexts::refusal(CalibrationAssistant::Refusal::PortClosed));

    // 打开串口 opens the sensor's port at its rate, as 保存设置 does.
    port->setCurrentIndex(3);
    QVERIFY(click(w, "cmdOpenPort"));
    QVERIFY(rig.port().portOpen());
    QCOMPARE(rig.port().baudRate(), 9600);
    QCOMPARE(rig.form.takeMessages(), QStringList{QStringLiteral("串口设置保存成功")});
    QVERIFY(textOf(w, "lblLine").contains(QStringLiteral("主窗口的线路：COM4，9600 波特，已打开")));
    QVERIFY(click(w, "cmdNext"));
    QCOMPARE(find<QStackedWidget>(w, "stkSteps")->currentIndex(), 1);
    QCOMPARE(textOf(w, "lblSensorLine"),
             QStringLiteral("传感器：COM4，9600 波特，地址 1，位号 PH-1"));
    QVERIFY(QTest::qWaitFor([&] { return textOf(w, "lblRawAlkaline") == QLatin1String("2000"); },
                            5000));
    QCOMPARE(rig.form.takeMessages(), QStringList()); // the line was open: nothing asked again
    w.close();
}

// Rows for the address box: what is typed, and whether the window accepts it. Accepted addresses
// run from 1 to 247, so 0 and 248 are the nearest values outside.
void TstCalibrationWindow::addressBoxTakesWholeNumbersOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks") << QStringLiteral("  ") << false;
    QTest::newRow("letters") << QStringLiteral("abc") << false;
    QTest::newRow("a fraction") << QStringLiteral("1.5") << false;
    QTest::newRow("the broadcast address") << QStringLiteral("0") << false;
    QTest::newRow("past the last address") << QStringLiteral("248") << false;
    // The blanks are dropped and not refused: the main form then gets a plain 1.
    QTest::newRow("with blanks around") << QStringLiteral(" 1 ") << true;
}

void TstCalibrationWindow::addressBoxTakesWholeNumbersOnly()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    CalibrationWindow w(rig.c(), nullptr, fastAssistant(),
                        m_dir.filePath(QStringLiteral("nums.sqlite")));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    find<QLineEdit>(w, "txtAddress")->setText(typed);
    find<QLineEdit>(w, "txtTag")->setText(QStringLiteral("PH-1"));
    QVERIFY(click(w, "cmdNext"));
    // A refused address keeps the sensor page, index 0; an accepted one leads to the first point's
    // page, index 1.
    QCOMPARE(find<QStackedWidget>(w, "stkSteps")->currentIndex(), taken ? 1 : 0);
    if (!taken)
        QCOMPARE(m_answers.asked.last().message.text,
                 CalibrationTexts::refusal(CalibrationAssistant::Refusal::BadAddress));
    else
        QCOMPARE(rig.text("txtStationID"), QStringLiteral("1"));
    w.close();
}

// Each row sets one verdict and the reason it must be put into words as. The limits quoted are 30
// s, a spread of 3 and a slope of 2 per minute; a row breaks one of them, or two, and keeps the
// rest.
void TstCalibrationWindow::notStableNamesTheCriteria_data()
{
    QTest::addColumn<int>("lastRead"); // WindowRequest::Result
    QTest::addColumn<qint64>("observedMs");
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("slope");
    QTest::addColumn<QString>("text");

    const int sound = int(WindowRequest::Result::Sound);
    QTest::newRow("not watched long enough")
        << sound << qint64(12300) << 0.0 << 0.0
        << QStringLiteral("观察时间不足（需 30 s，已 12.3 s）");
    QTest::newRow("spread") << sound << qint64(31000) << 5.0 << 1.0
                            << QStringLiteral("波动 5 超过允许的 3");
    // The slope is judged by its magnitude, so -2.5 is too steep for a limit of 2, while the text
    // keeps the sign to show the direction.
    QTest::newRow("slope") << sound << qint64(31000) << 2.0 << -2.5
                           << QStringLiteral("斜率 -2.50/分 超过允许的 2/分");
    QTest::newRow("spread and slope")
        << sound << qint64(40000) << 40.0 << 12.0
        << QStringLiteral("波动 40 超过允许的 3；斜率 12.00/分 超过允许的 2/分");
    // The criteria are met in this row, so the failed read alone has to be enough to call the
    // reading not stable.
    QTest::newRow("the last read failed")
        << int(WindowRequest::Result::NoReply) << qint64(31000) << 0.0 << 0.0
        << QStringLiteral("最近一次读数失败（传感器无应答）");
}

void TstCalibrationWindow::notStableNamesTheCriteria()
{
    QFETCH(int, lastRead);
    QFETCH(qint64, observedMs);
    QFETCH(double, spread);
    QFETCH(double, slope);
    QFETCH(QString, text);

    // A verdict as the rule gives it (its own test holds the rule), by the default limits.
    const AssistantSettings settings;
    StabilityVerdict v;
    v.samples = 31;
    v.observedMs = observedMs;
    // For example 12300 ms is less than the 30000 ms window, so that row counts as not watched
    // long enough; 31000 ms covers it.
    v.covered = observedMs >= settings.stability.window.count();
    v.spread = spread;
    v.slopePerMinute = slope;
    v.spreadWithin = spread <= settings.stability.maxSpread;
    v.slopeWithin = std::abs(slope) <= settings.stability.maxSlopePerMinute;
    CalibrationAssistant::Live live;
    live.lastRead = WindowRequest::Result(lastRead);
    live.stability = v;
    QCOMPARE(StabilityText::notStable(live, settings), text);
}

// Each row names a step and what Enter does there. On a point page Enter first takes the point and
// stays, and goes on only when the point has been taken. Cancelling asks from the first point page
// on, even with no point taken by the mouse.
void TstCalibrationWindow::enterGoesOnAndCancelAsks_data()
{
    using Step = CalibrationAssistant::Step;
    QTest::addColumn<int>("at");     // the step the walk stops at
    QTest::addColumn<bool>("taken"); // a point step's point taken before Enter
    QTest::addColumn<int>("after");  // the step after Enter
    QTest::addColumn<bool>("takes"); // Enter took the page's point
    QTest::addColumn<bool>("asks");  // 取消 then asks before it discards
    QTest::newRow("sensor") << int(Step::Sensor) << false << int(Step::Alkaline) << false << false;
    QTest::newRow("alkaline, nothing taken")
        << int(Step::Alkaline) << false << int(Step::Alkaline) << true << true;
    QTest::newRow("alkaline taken")
        << int(Step::Alkaline) << true << int(Step::Acid) << false << true;
    QTest::newRow("acid, nothing taken")
        << int(Step::Acid) << false << int(Step::Acid) << true << true;
    QTest::newRow("acid taken") << int(Step::Acid) << true << int(Step::Coefficient) << false
                                << true;
    QTest::newRow("coefficient") << int(Step::Coefficient) << false << int(Step::Write) << false
                                 << true;
}

// Walks to the row's step, presses Enter, then cancels. The walk compares steps as numbers, so it
// relies on the steps being numbered in the order of the pages.
void TstCalibrationWindow::enterGoesOnAndCancelAsks()
{
    using Step = CalibrationAssistant::Step;
    QFETCH(int, at);
    QFETCH(bool, taken);
    QFETCH(int, after);
    QFETCH(bool, takes);
    QFETCH(bool, asks);
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "0"}));
    QVERIFY(sim.command("raw 2000"));
    LinkRig rig;
    QVERIFY(rig.load(sim.devicePath()));
    rig.form.setText("txtStationID", QStringLiteral("1"));
    CalibrationWindow w(rig.c(), nullptr, fastAssistant(),
                        m_dir.filePath(QStringLiteral("enter.sqlite")));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CalibrationAssistant &a = w.assistant();
    find<QLineEdit>(w, "txtTag")->setText(QStringLiteral("PH-1"));
    // Walks the pages with the mouse up to the row's step.
    const auto takePoint = [&](int raw) {
        QVERIFY(QTest::qWaitFor([&] { return a.live().stable && a.live().raw == raw; }, 5000));
        QVERIFY(click(w, a.step() == Step::Acid ? "cmdTakeAcid" : "cmdTakeAlkaline"));
        QVERIFY(a.live().taken);
    };
    if (at > int(Step::Sensor))
        QVERIFY(click(w, "cmdNext"));
    // A step before the target needs its point taken to get past it; at the target itself the row
    // decides. For acid with nothing taken, the alkaline point is taken here and the acid one is
    // not.
    if (at > int(Step::Alkaline) || (at == int(Step::Alkaline) && taken))
        takePoint(2000);
    if (at > int(Step::Alkaline)) {
        QVERIFY(click(w, "cmdNext"));
        // Sent after the page has changed, so the alkaline point keeps its 2000 and the acid page
        // sees the reading move to 1000.
        QVERIFY(sim.command("raw 1000"));
    }
    if (at > int(Step::Acid) || (at == int(Step::Acid) && taken))
        takePoint(1000);
    if (at > int(Step::Acid)) {
        QVERIFY(click(w, "cmdNext"));
        QVERIFY(QTest::qWaitFor([&] { return a.computed(); }, 5000));
    }
    // Makes sure the walk arrived, so that a wrong step after Enter can be blamed on Enter.
    QCOMPARE(int(a.step()), at);
    // Enter is about to take the point here, and an unsettled reading would bring up a question
    // first.
    if (!taken && (at == int(Step::Alkaline) || at == int(Step::Acid)))
        QVERIFY(QTest::qWaitFor([&] { return a.live().stable; }, 5000));

    // Enter with the focus on 取消: it goes on, never cancels.
    find<QPushButton>(w, "cmdCancel")->setFocus();
    QTest::keyClick(find<QPushButton>(w, "cmdCancel"), Qt::Key_Return);
    QVERIFY(w.isVisible());
    QCOMPARE(int(a.step()), after);
    if (after == int(Step::Alkaline) || after == int(Step::Acid))
        QCOMPARE(a.live().taken, takes);
    // Enter on the coefficient page starts the write; it is given time to finish before the
    // cancelling below.
    if (after == int(Step::Write))
        QVERIFY(QTest::qWaitFor(
            [&] { return a.write().outcome != CalibrationAssistant::WriteOutcome::Pending; },
            5000));

    // 取消: with points at stake, kept on the first answer and discarded on the second.
    const qsizetype before = m_answers.asked.size();
    m_answers.yes = false;
    QVERIFY(click(w, "cmdCancel"));
    QCOMPARE(m_answers.asked.size() - before, qsizetype(asks ? 1 : 0));
    if (asks) {
        // Refers to an entry in the list, which the next click may enlarge and move, so it is used
        // only before that click.
        const Seam::Asked &q = m_answers.asked.last();
        QCOMPARE(q.kind, Seam::Asked::Kind::Question);
        QCOMPARE(q.buttons, (QStringList{QStringLiteral("放弃"), QStringLiteral("保留")}));
        QCOMPARE(q.message.title, QStringLiteral("校准向导"));
        QVERIFY(w.isVisible());
        QCOMPARE(int(a.step()), after);
        m_answers.yes = true;
        QVERIFY(click(w, "cmdCancel"));
    }
    // Reached after one click when nothing was at stake and after two otherwise; in both cases the
    // window goes and the assistant stops running.
    QVERIFY(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
    QVERIFY(!a.running());
}

// Provides main with an application object that can show widgets. The include after it brings in
// the meta-object code of the Q_OBJECT classes, which is needed here because they are declared in
// a source file and not in a header.
QTEST_MAIN(TstCalibrationWindow)
#include "tst_calibrationwindow.moc"
