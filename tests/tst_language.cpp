/*
 * Runs the main window in Chinese and in English and checks that captions, tooltips, menus, other
 * windows, accessible names and message boxes match the language while the operator's data stays
 * put. A test either applies a language and then builds a Rig, or builds the Rig first and
 * triggers a language action on the living window, waiting for one text to change before it checks
 * the rest. The Rig records what the message seam would have asked, so no box blocks the run.
 * Language, settings and seam handler are shared by the whole process, so init(), cleanup() and
 * the Rig's destructor reset them between rows.
 */
#include "app/aboutbox.h"
#include "app/fonts.h"
#include "app/form/mainwindow.h"
#include "app/languagechoice.h"
#include "app/messageseam.h"
#include "features/form/formlayout.h"
#include "features/form/vendor.h"
#include "fixtures/windowwords.h"
#include "modbus/transport.h"
#include "translations/language.h"

#include "buildinfo.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The main window on a settings file of its own; message boxes of the seam are recorded.
struct Rig {
    // Declared ahead of window, so the folder with the settings file is made before the window and
    // removed after it.
    QTemporaryDir dir;
    PortNames names;
    std::unique_ptr<MainWindow> window;
    // Filled by the handler set in the constructor, in the order the boxes were asked. It is
    // destroyed before window, which is why the destructor's body has to drop the handler first.
    QList<Seam::Asked> asked;

    Rig()
    {
        // Set before the window is built, so a box asked during construction is recorded too. The
        // lambda holds this, so a Rig has to stay at one address while it lives. Each question
        // gets a default Answer at once.
        Seam::setHandler([this](QWidget *, const Seam::Asked &a) {
            asked << a;
            return Seam::Answer{};
        });
        window = std::make_unique<MainWindow>(
            SettingsFile(dir.filePath(QStringLiteral("comm.set"))), names);
        // Messages that go through the fields are dropped here and do not count in asked; tests
        // that count boxes see just those of the seam.
        window->fields().setMessageShower([](const Message &) {});
        window->show();
    }
    // Runs before the members are destroyed, so a box asked while the window goes down cannot be
    // appended to a list that is already gone.
    ~Rig() { Seam::setHandler({}); }

    // Gives null when the control is not a T. The callers use the result without a check, so name
    // and type must agree with the layout.
    template <typename T> T *as(const char *name) const
    {
        return qobject_cast<T *>(window->control(QString::fromUtf8(name)));
    }
    QAction *action(const char *name) const
    {
        return window->menu().action(QString::fromLatin1(name));
    }
    // Finds the visible text by the control's type, since a group box keeps it as its title and
    // the other two as text. A missing control or one of another type gives an empty string, so a
    // comparison with a real caption fails instead of crashing.
    QString caption(const char *name) const
    {
        QWidget *w = window->control(QString::fromUtf8(name));
        if (auto *frame = qobject_cast<QGroupBox *>(w))
            return frame->title();
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text();
        if (auto *button = qobject_cast<QPushButton *>(w))
            return button->text();
        return {};
    }
};

// Where a caption is drawn clipped or under another control: each word of the text (a box may
// sit in the gap between two words) must lie inside the control, and no word under a sibling
// drawn above it.
QStringList clippedCaptions(const MainWindow &window)
{
    // Judges by font metrics and geometry, not by rendered pixels. A control adds at most one
    // entry, with its name, its text and the reason.
    QStringList clipped;
    for (const ControlSpec &spec : FormLayout::controls()) {
        QWidget *w = window.control(spec.objectName);
        if (!spec.caption || !w || !w->isVisible())
            continue;
        // Beyond its container's edge on purpose (the hidden rows of the display).
        if (!w->parentWidget()->rect().contains(w->geometry()))
            continue;
        // The widget's own font is measured, so a substituted font counts with its real widths.
        const QFontMetrics fm(w->font());
        const QString text = FormLayout::shownText(spec);
        const int width = fm.horizontalAdvance(text);
        QString why;
        // A caption 100 px wide needs 8 + 100 + 8 = 116 px: a frame of 116 passes, one of 115 is
        // reported.
        if (auto *frame = qobject_cast<QGroupBox *>(w)) {
            // The caption is drawn from 8 px, over the frame's top edge.
            if (8 + width + 8 > frame->width())
                why = QStringLiteral("wider than its frame");
        } else if (qobject_cast<QPushButton *>(w)) {
            // The 8 px are for both sides together: a 60 px caption needs a button of at least 68
            // px.
            if (width + 8 > w->width())
                why = QStringLiteral("wider than its button");
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (width > label->width())
                why = QStringLiteral("wider than its label");
            // Splits at white space, so a Chinese caption without spaces is tested as one word,
            // while an English one may have a box in the gap between two words.
            static const QRegularExpression word(QStringLiteral("\\S+"));
            // Skipped when the label is already too narrow, and left after the first covered word,
            // so the first reason found stands.
            for (auto it = word.globalMatch(text); it.hasNext() && why.isEmpty();) {
                const auto m = it.next();
                // The word's place in the parent's coordinates, the same that sibling->geometry()
                // uses. With the label at x = 100 and 24 px of text before the word, it starts at
                // 124. This takes the text as one line from the label's top left corner. The
                // height is the ascent alone, so a box that touches just the strip below the
                // baseline does not count.
                const QRect drawn(w->x() + fm.horizontalAdvance(text.left(m.capturedStart())),
                                  w->y(), fm.horizontalAdvance(m.captured()), fm.ascent());
                // children() also holds objects that are not widgets. For those sibling is null,
                // the casts below give null as well, input is false and sibling is not
                // dereferenced.
                for (QObject *o : w->parentWidget()->children()) {
                    auto *sibling = qobject_cast<QWidget *>(o);
                    // Line edits, combo boxes and push buttons count as covering. Labels and
                    // frames do not, so a label is not found to collide with itself or with the
                    // frame around it.
                    const bool input = qobject_cast<QLineEdit *>(sibling) ||
                                       qobject_cast<QComboBox *>(sibling) ||
                                       qobject_cast<QPushButton *>(sibling);
                    if (input && sibling->isVisible() && sibling->geometry().intersects(drawn))
                        why = m.captured() + QStringLiteral(" under ") + sibling->objectName();
                }
            }
        }
        if (!why.isEmpty())
            clipped << spec.objectName + QStringLiteral(" \"") + text + QStringLiteral("\": ") +
                           why;
    }
    return clipped;
}

// The range takes in the ideographs and the CJK punctuation: 文 is U+6587 and counts, while the …
// of a menu entry is U+2026 and does not. Full-width forms such as U+FF08 lie above the range.
bool hasCjk(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9fff)
            return true;
    return false;
}

} // namespace

// The window in either language: chosen in 帮助 → 语言, applied at once to every open window,
// remembered; the captions fit their fixed places; what the boxes hold stays.
class TstLanguage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls these slots by name: initTestCase() once at the start, init() and cleanup()
    // around each data row, and a slot ending in _data to supply the rows of its namesake.
    void initTestCase();
    void init();
    void cleanup();
    void menuSwitchesAtOnce();
    void builtInEnglish();
    void openWindowsFollow();
    void everyCapabilityWindowFollows();
    void loggingMarkFollows();
    void captionsFit_data();
    void captionsFit();
    void startLanguage_data();
    void startLanguage();
    void aboutBox_data();
    void aboutBox();
    void qtsOwnWordsFollow_data();
    void qtsOwnWordsFollow();
    void everyMenuHasDistinctAccessKeys_data();
    void everyMenuHasDistinctAccessKeys();
    void everyControlHasANameInWords_data();
    void everyControlHasANameInWords();
    void fileQuestionsStartAtHomeInTheLanguage_data();
    void fileQuestionsStartAtHomeInTheLanguage();
    void capabilityBoxesCarryTheirWindowsTitle_data();
    void capabilityBoxesCarryTheirWindowsTitle();
    void trafficHeadingsFitAndReasonsShowWhole_data();
    void trafficHeadingsFitAndReasonsShowWhole();

private:
    // A member, so that the folder lasts as long as the test object and the settings written by
    // one step can be read back by the next.
    QTemporaryDir m_settings;
};

void TstLanguage::initTestCase()
{
    // Comes before any window is built, because the fit tests measure text in the fonts the
    // widgets really get.
    installFontSubstitutions();
    // The windows' settings and stores (the calibration records) away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Has to precede the first QSettings object: setPath() does not move those that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void TstLanguage::init()
{
    // Forgets the language chosen by the previous row. The rows of startLanguage() with nothing
    // remembered rely on the key being absent.
    QSettings().clear();
}

void TstLanguage::cleanup()
{
    // The applied language outlives a Rig, and cleanup() also runs after a failed row. Tests such
    // as menuSwitchesAtOnce() and openWindowsFollow() expect Chinese at the start without applying
    // it.
    InterfaceLanguage::apply(Language::Chinese);
}

void TstLanguage::everyMenuHasDistinctAccessKeys_data()
{
    // The enum travels as an int, which Qt Test can store without Language being registered as a
    // meta type; the tests cast it back. Two other tests borrow these rows.
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << int(Language::Chinese);
    QTest::newRow("English") << int(Language::English);
}

void TstLanguage::everyMenuHasDistinctAccessKeys()
{
    QFETCH(int, language);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Rig rig;
    // The names the menus and entries begin with in Chinese, the key after them.
    const QHash<QString, QString> names = {
        {"mnuView", "视图"},          {"actTraffic", "通信记录"}, {"actTrend", "趋势图"},
        {"actWatch", "多传感器监视"}, {"actMonitor", "总线监听"}, {"mnuData", "数据"},
        {"actLog", "开始记录"},       {"mnuTools", "工具"},       {"actScan", "总线扫描"},
        {"actCalibrate", "校准向导"}, {"actRecords", "校准记录"}, {"actLineSettings", "线路设置"},
        {"mnuHelp", "帮助"},          {"mnuLanguage", "语言"},    {"actAbout", "关于"},
        {"actLangZh", "中文"},        {"actLangEn", "English"},
    };
    // For 开始记录(&L)… the first group is 开始记录, the second L, and the third takes the optional
    // ellipsis.
    static const QRegularExpression afterName(QStringLiteral("^(.+)\\(&(\\w)\\)(…?)$"));
    // One level of menu: its entries and submenus, each with one key of its own.
    std::function<void(const QString &, const QList<QAction *> &)> check =
        [&](const QString &where, const QList<QAction *> &entries) {
            // A fresh set for each call, so a submenu may reuse a letter of its parent menu, but
            // two entries of one level may not share it. A failing QVERIFY2 leaves just this call
            // of the lambda; the levels above go on.
            QSet<QString> keys;
            for (QAction *a : entries) {
                if (a->isSeparator())
                    continue;
                // An entry that opens a submenu has its name and its text on the QMenu, not looked
                // for on the action.
                const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
                const QString text = a->menu() ? a->menu()->title() : a->text();
                // Both 帮助(&H) and &Help give Alt+H; a text without an access key gives an empty
                // string, which the next check refuses.
                const QString key = QKeySequence::mnemonic(text).toString();
                QVERIFY2(!key.isEmpty(), qPrintable(where + QLatin1Char(' ') + text));
                QVERIFY2(!keys.contains(key), qPrintable(where + QLatin1String(": ") + key));
                keys << key;
                const auto m = afterName.match(text);
                // Entries missing from the table are tested for their key alone. actLangEn is
                // exempt from the Chinese pattern but still needs a key of its own.
                if (Language(language) == Language::Chinese && names.contains(name) &&
                    name != QLatin1String("actLangEn")) {
                    QVERIFY2(m.hasMatch(), qPrintable(text));
                    QCOMPARE(m.captured(1), names.value(name));
                }
                if (a->menu())
                    check(name, a->menu()->actions());
            }
        };
    check(QStringLiteral("mnuBar"), rig.window->menu().menuBar()->actions());
}

void TstLanguage::everyControlHasANameInWords_data()
{
    QTest::addColumn<QString>("window");
    for (const char *w : {"frmMain", "frmTraffic", "frmTrend", "frmWatch", "frmScan",
                          "frmCalibration", "frmRecords"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void TstLanguage::everyControlHasANameInWords()
{
    QFETCH(QString, window);
    Rig rig;
    // The main window is the Rig's own; the others are opened by name through its menu.
    QWidget *w =
        window == QLatin1String("frmMain") ? rig.window.get() : rig.window->menu().open(window);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // What a screen reader speaks of each control the operator uses or reads: words, never
    // its objectName, which stays its description for UI automation.
    QStringList unnamed;
    const auto controls = w->findChildren<QWidget *>();
    for (QWidget *c : controls) {
        // A label is included when it shows a picture and no text, since a picture has no words of
        // its own to be read out.
        const bool input =
            qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c) ||
            qobject_cast<QAbstractButton *>(c) || qobject_cast<QAbstractItemView *>(c) ||
            qobject_cast<QAbstractSpinBox *>(c) ||
            (qobject_cast<QLabel *>(c) && qobject_cast<QLabel *>(c)->text().isEmpty() &&
             !qobject_cast<QLabel *>(c)->pixmap().isNull());
        // Leaves out controls without a name, Qt's internal ones, hidden ones, and the parts
        // inside a combo or spin box, such as its line edit, for which the outer control answers.
        if (!input || c->objectName().isEmpty() ||
            c->objectName().startsWith(QLatin1String("qt_")) || !c->isVisibleTo(w) ||
            qobject_cast<QComboBox *>(c->parentWidget()) ||
            qobject_cast<QAbstractSpinBox *>(c->parentWidget()))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c);
        if (!a)
            continue;
        QString name = a->text(QAccessible::Name);
        if (qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSpinBox *>(c))
            name = c->accessibleName(); // Qt speaks a list's text; its own name tells what
        // An objectName spoken as the name counts as no name at all.
        if (name.trimmed().isEmpty() || name == c->objectName())
            unnamed << c->objectName();
        // The description is required where the name has three small letters and then a capital:
        // txtFunID and cmdSave match, Label8(3) and Combo2 do not.
        if (a->text(QAccessible::Description) != c->objectName() &&
            c->objectName().contains(QRegularExpression(QStringLiteral("^[a-z]{3}[A-Z]"))))
            unnamed << c->objectName() + QStringLiteral(" (description)");
    }
    // Comparing the whole list lets the loop gather the offenders of a window before the test
    // fails.
    QCOMPARE(unnamed, QStringList());
}

void TstLanguage::fileQuestionsStartAtHomeInTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("csv");
    QTest::newRow("Chinese") << int(Language::Chinese) << "文件夹"
                             << "csv 文件";
    QTest::newRow("English") << int(Language::English) << "Folder"
                             << "csv File";
}

void TstLanguage::fileQuestionsStartAtHomeInTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, folder);
    QFETCH(QString, csv);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    QTemporaryDir home;
    // Kept so that the process gets its real home back after the folder checks.
    const QByteArray before = qgetenv("HOME");
    // On Unix, Qt takes the home folder from HOME, so a temporary folder can stand for it.
    // encodeName() gives the bytes in the file system's encoding.
    qputenv("HOME", QFile::encodeName(home.path()));
    // No documents folder: home, not the folder the program was started in.
    QCOMPARE(inDocuments(QStringLiteral("a.csv")), home.filePath(QStringLiteral("a.csv")));
    // The same question again, now with the folder present: the answer must change within the
    // running process, so an earlier result may not be kept.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    QCOMPARE(inDocuments(QStringLiteral("a.csv")),
             home.filePath(QStringLiteral("Documents/a.csv")));
    qputenv("HOME", before);
    QCOMPARE(fileTypeName(QFileInfo(home.path())), folder);
    // a.csv is not created, so its type has to come from the suffix.
    QCOMPARE(fileTypeName(QFileInfo(home.filePath(QStringLiteral("a.csv")))), csv);
}

void TstLanguage::capabilityBoxesCarryTheirWindowsTitle_data()
{
    everyMenuHasDistinctAccessKeys_data();
}

void TstLanguage::capabilityBoxesCarryTheirWindowsTitle()
{
    QFETCH(int, language);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Rig rig;
    // The watch's own box (nothing to watch yet): its window's title, whole.
    QWidget *watch = rig.window->menu().open(QStringLiteral("frmWatch"));
    QVERIFY(watch);
    auto *start = watch->findChild<QPushButton *>(QStringLiteral("cmdStart"));
    QVERIFY(start);
    start->click();
    // No waiting is needed: click() runs the slot directly and the handler answers at once.
    QCOMPARE(rig.asked.size(), 1);
    QCOMPARE(rig.asked.last().message.title, watch->windowTitle());
    QVERIFY(!watch->windowTitle().isEmpty());
    // A box with a title is wide enough for it; the seed's untitled boxes stay as they are.
    Message titled{WindowTexts::kSystemInfoTitle(), WindowTexts::kSystemInfoTitle(), false};
    // The title serves as the text too, and is measured below in the box's own font. Qt sizes a
    // message box by its contents, not by its title, so the label's minimum width has to make the
    // room.
    const auto box = QtWindowFields::makeMessageBox(titled, rig.window.get());
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QVERIFY(label->minimumWidth() > QFontMetrics(box->font()).horizontalAdvance(titled.title));
    const auto seed = QtWindowFields::makeMessageBox(Message{WindowTexts::kPortClosed(), QString()},
                                                     rig.window.get());
    QVERIFY(seed->windowTitle().isEmpty());
    // A box of the main window's opens over the window the operator works in.
    QWidget *assistant = rig.window->menu().open(QStringLiteral("frmCalibration"));
    // The expected parent depends on which window is active, and activation comes from the window
    // system some time after the call, so both halves wait for it.
    QVERIFY(QTest::qWaitForWindowActive(assistant));
    QCOMPARE(QtWindowFields::boxParent(rig.window.get()), assistant);
    assistant->hide();
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
    QCOMPARE(QtWindowFields::boxParent(rig.window.get()), rig.window.get());
}

void TstLanguage::trafficHeadingsFitAndReasonsShowWhole_data()
{
    everyMenuHasDistinctAccessKeys_data();
}

void TstLanguage::trafficHeadingsFitAndReasonsShowWhole()
{
    QFETCH(int, language);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Rig rig;
    QWidget *w = rig.window->menu().open(QStringLiteral("frmTraffic"));
    QVERIFY(w);
    auto *table = w->findChild<QTableView *>(QStringLiteral("lstTraffic"));
    QVERIFY(table);
    const QHeaderView *header = table->horizontalHeader();
    QAbstractItemModel *m = table->model();
    // Every heading but the last (which stretches) fits its column.
    for (int c = 0; c < m->columnCount() - 1; ++c) {
        const QString heading = m->headerData(c, Qt::Horizontal).toString();
        // The heading needs its text plus a margin on both sides: 60 px of text with a margin of 4
        // needs a column of 68.
        QVERIFY2(header->fontMetrics().horizontalAdvance(heading) +
                         2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin) <=
                     header->sectionSize(c),
                 qPrintable(heading));
    }
    // A LINK row's reason, cut by its column, is whole in its tooltip.
    Exchange lost;
    // The exchange is made up here and sent through the transport's own signal, so the row appears
    // without a port or a sensor.
    lost.direction = Exchange::Direction::Link;
    lost.verdict = Verdict{VerdictKind::DeviceLost};
    // 200 letters, far more than the column can show.
    lost.note = QString(200, QLatin1Char('r'));
    emit rig.window->controller().transport().exchanged(lost);
    // Waits, since the row may arrive after the signal returns. The window is new, so the count
    // goes from 0 to 1.
    QTRY_COMPARE_WITH_TIMEOUT(m->rowCount(), 1, 5000);
    const QModelIndex verdict = m->index(0, m->columnCount() - 1);
    // The cell may put words before the reason, hence endsWith; the tooltip must then equal the
    // full cell, those words included.
    QVERIFY(verdict.data().toString().endsWith(lost.note));
    QCOMPARE(verdict.data(Qt::ToolTipRole), verdict.data());
}

void TstLanguage::menuSwitchesAtOnce()
{
    Rig rig;
    QAction *en = rig.action("actLangEn");
    QAction *zh = rig.action("actLangZh");
    QVERIFY(en && zh);
    QVERIFY(en->isEnabled() && zh->isEnabled());
    QVERIFY(zh->isChecked() && !en->isChecked());
    // What the operator typed and what the sensor sent.
    rig.as<QLineEdit>("txtStationID")->setText(QStringLiteral("7"));
    // A reading, the raw bytes and a counter are set through the fields, the station number
    // directly in its box, so both ways in are covered.
    rig.window->fields().setText(Control("txtValue", 0), QStringLiteral("6.86"));
    rig.window->fields().setText("txtState", QStringLiteral("02 03 04 02 AE 00 00"));
    rig.window->fields().setText("lblCounter", QStringLiteral("12"));

    en->trigger();
    // The one wait for this switch. The checks after it do not wait, so the other texts must have
    // changed by the time this caption has.
    QTRY_COMPARE(rig.caption("Frame10"), QStringLiteral("MODBUS Settings"));
    QVERIFY(en->isChecked() && !zh->isChecked());
    QCOMPARE(rig.caption("cmdCom"), QStringLiteral("Save"));
    QCOMPARE(rig.caption("comDoOnce"), QStringLiteral("Once"));
    QCOMPARE(rig.caption("Label8(3)"), QStringLiteral("Func"));
    QCOMPARE(rig.as<QLabel>("Label8(3)")->toolTip(), QStringLiteral("Modbus function code"));
    QCOMPARE(rig.as<QLabel>("lblErrCounter")->toolTip(), QStringLiteral("Error count"));
    QCOMPARE(rig.window->windowTitle(), Vendor::windowCaption());
    // The line above compares with what Vendor gives at this moment; the literal start pins the
    // words themselves.
    QVERIFY(rig.window->windowTitle().startsWith(QLatin1String("QK4470N pH")));
    QCOMPARE(rig.window->menu().menu(QStringLiteral("mnuHelp"))->title(), QStringLiteral("&Help"));
    QCOMPARE(rig.action("actTraffic")->text(), QStringLiteral("&Traffic History"));
    // A box is named by its label, in the label's language.
    QCOMPARE(rig.as<QLineEdit>("txtFunID")->accessibleName(), QStringLiteral("Func"));
    QCOMPARE(rig.as<QLineEdit>("txtSetID(1)")->accessibleName(), QStringLiteral("to"));
    // A new QSettings object reads the stored code, so the choice must be written by the switch
    // itself and not at exit.
    QCOMPARE(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("en"));

    zh->trigger();
    QTRY_COMPARE(rig.caption("Frame10"), QStringLiteral("MODBUS设置"));
    QVERIFY(zh->isChecked() && !en->isChecked());
    // Goes through the layout's captions to show that the way back restores the Chinese source
    // text. Composed captions are left out, as their shown text is not simply spec.text.
    for (const ControlSpec &spec : FormLayout::controls())
        if (spec.caption && !spec.composed)
            QCOMPARE(rig.caption(spec.objectName.toUtf8().constData()), spec.text);
    QCOMPARE(rig.as<QLabel>("Label8(3)")->toolTip(), QString());
    QCOMPARE(rig.window->menu().menu(QStringLiteral("mnuHelp"))->title(),
             QStringLiteral("帮助(&H)"));
    QCOMPARE(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("zh"));

    // The language never touched what the boxes hold nor what the counters count.
    QCOMPARE(rig.as<QLineEdit>("txtStationID")->text(), QStringLiteral("7"));
    QCOMPARE(rig.window->fields().text(Control("txtValue", 0)), QStringLiteral("6.86"));
    QCOMPARE(rig.window->fields().text("txtState"), QStringLiteral("02 03 04 02 AE 00 00"));
    QCOMPARE(rig.window->fields().text("lblCounter"), QStringLiteral("12"));
    // This value and the 19200 below were not set by the test: they are the window's starting
    // values and must survive both switches.
    QCOMPARE(rig.window->fields().text("txtVH"), QStringLiteral("9.18"));
    QCOMPARE(rig.as<QComboBox>("Combo2")->currentText(), QStringLiteral("19200"));
}

void TstLanguage::builtInEnglish()
{
    // Start-up applies the language before the window is built.
    QVERIFY(InterfaceLanguage::apply(Language::English));
    Rig rig;
    QCOMPARE(rig.caption("Frame12"), QStringLiteral("Change Device Address"));
    QCOMPARE(rig.caption("Label4"), Vendor::footerNotice());
    QVERIFY(rig.caption("Label4").startsWith(QLatin1String("Developed by")));
    QVERIFY(rig.action("actLangEn")->isChecked());
    // Starting values do not depend on the language either: the same numbers are expected in a
    // window built in English.
    QCOMPARE(rig.window->fields().text("txtStationID"), QStringLiteral("2"));
    QCOMPARE(rig.window->fields().text("txtsetValue(0)"), QStringLiteral("1.0000"));
    QCOMPARE(rig.window->fields().text("lblCounter"), QStringLiteral("0"));
    // The indicator keeps what the link added to its tooltip, under the new first line.
    rig.window->fields().setToolTip("imgConnected",
                                    FormLayout::indicatorTip() + QStringLiteral("\nCRC error"));
    rig.action("actLangZh")->trigger();
    // Just the first line is exchanged; the text after the line break stays as the link wrote it.
    QTRY_COMPARE(rig.window->fields().toolTip("imgConnected"),
                 QStringLiteral("数据采集通讯状态指示\nCRC error"));
}

void TstLanguage::openWindowsFollow()
{
    Rig rig;
    QWidget *traffic = rig.window->menu().open(QStringLiteral("frmTraffic"));
    QVERIFY(traffic);
    QCOMPARE(traffic->windowTitle(), QStringLiteral("通信记录"));
    auto *pause = traffic->findChild<QPushButton *>(QStringLiteral("cmdPause"));
    QVERIFY(pause);
    // Paused before the switch, so the button must be translated by its state: 继续 has to become
    // Resume, not fall back to Pause.
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("继续"));

    rig.action("actLangEn")->trigger();
    QTRY_COMPARE(traffic->windowTitle(), QStringLiteral("Traffic History"));
    QCOMPARE(pause->text(), QStringLiteral("Resume"));
    QCOMPARE(traffic->findChild<QPushButton *>(QStringLiteral("cmdSave"))->text(),
             QStringLiteral("Save as CSV…"));
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("Pause"));

    rig.action("actLangZh")->trigger();
    QTRY_COMPARE(traffic->windowTitle(), QStringLiteral("通信记录"));
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
}

void TstLanguage::everyCapabilityWindowFollows()
{
    Rig rig;
    QList<QWidget *> windows;
    QList<QStringList> chinese;
    for (const char *name :
         {"frmTraffic", "frmTrend", "frmWatch", "frmScan", "frmCalibration", "frmRecords"}) {
        // A window that does not open is passed over. windows and chinese grow together, so one
        // index serves both.
        if (QWidget *w = rig.window->menu().open(QString::fromLatin1(name))) {
            windows << w;
            chinese << shownWords(w);
        }
    }
    // Keeps the test from passing with nothing opened, and makes the calls of first() below valid.
    QVERIFY(!windows.isEmpty());
    rig.action("actLangEn")->trigger();
    // Waits on the first window's title alone; by then the words of the others must be English
    // too.
    QTRY_VERIFY(!hasCjk(windows.first()->windowTitle()));
    QStringList left;
    for (QWidget *w : std::as_const(windows))
        for (const QString &word : shownWords(w))
            if (hasCjk(word))
                left << w->objectName() + QStringLiteral(": ") + word;
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    rig.action("actLangZh")->trigger();
    // The round trip must give back the exact words recorded before the switch, which also catches
    // a text left in English.
    QTRY_COMPARE(shownWords(windows.first()), chinese.first());
    for (qsizetype i = 0; i < windows.size(); ++i)
        QCOMPARE(shownWords(windows[i]), chinese[i]);
}

void TstLanguage::loggingMarkFollows()
{
    // The data log's entry and the caption's mark are the log's, set again after the window's.
    Rig rig;
    const QString file = rig.dir.filePath(QStringLiteral("log.csv"));
    // Takes the place of the Rig's recorder and answers with true and the log's path, as if the
    // operator had picked that file. It refers to file, so it may be called just while this test's
    // variables live.
    Seam::setHandler([&file](QWidget *, const Seam::Asked &) { return Seam::Answer{true, file}; });
    QAction *log = rig.action("actLog");
    log->trigger();
    QCOMPARE(rig.window->windowTitle(), Vendor::windowCaption() + QStringLiteral(" ● 记录中"));
    rig.action("actLangEn")->trigger();
    // While the log runs the entry offers to stop it, so a switch must translate that state and
    // not put back the text for starting.
    QTRY_COMPARE(log->text(), QStringLiteral("Stop &Logging"));
    QCOMPARE(rig.window->windowTitle(), Vendor::windowCaption() + QStringLiteral(" ● logging"));
    QVERIFY(rig.window->windowTitle().startsWith(QLatin1String("QK4470N pH")));
    rig.action("actLangZh")->trigger();
    QTRY_COMPARE(log->text(), QStringLiteral("停止记录(&L)"));
    QCOMPARE(rig.window->windowTitle(), Vendor::windowCaption() + QStringLiteral(" ● 记录中"));
    // Stops the log: the entry offers to start again and the mark leaves the caption.
    log->trigger();
    QCOMPARE(log->text(), QStringLiteral("开始记录(&L)…"));
    QCOMPARE(rig.window->windowTitle(), Vendor::windowCaption());
}

void TstLanguage::captionsFit_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Chinese") << int(Language::Chinese);
    QTest::newRow("English") << int(Language::English);
}

void TstLanguage::captionsFit()
{
    QFETCH(int, language);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Rig rig;
    // clippedCaptions() skips controls that are not visible, so the window has to be on screen
    // before they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    const QStringList clipped = clippedCaptions(*rig.window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

void TstLanguage::startLanguage_data()
{
    QTest::addColumn<QString>("remembered"); // empty: never chosen
    QTest::addColumn<QString>("option");     // --lang, empty: not given
    QTest::addColumn<int>("expected");
    // Worked out at run time, so the rows hold whatever the locale of the machine.
    const int locale = int(InterfaceLanguage::ofLocale());
    QTest::newRow("the locale's") << QString() << QString() << locale;
    QTest::newRow("remembered over the locale") << "en" << QString() << int(Language::English);
    QTest::newRow("remembered Chinese") << "zh" << QString() << int(Language::Chinese);
    QTest::newRow("--lang over the remembered") << "en"
                                                << "zh" << int(Language::Chinese);
    QTest::newRow("--lang en") << QString() << "en" << int(Language::English);
    // An unknown code counts as no choice: the result is the locale's language, not an error.
    QTest::newRow("a remembered value not understood") << "xx" << QString() << locale;
}

void TstLanguage::startLanguage()
{
    QFETCH(QString, remembered);
    QFETCH(QString, option);
    QFETCH(int, expected);
    // With nothing remembered the key is left absent instead of being stored as an empty string.
    if (!remembered.isEmpty())
        QSettings().setValue(QStringLiteral("language"), remembered);
    // The leading :: picks the free function; without it the name would mean this slot.
    QCOMPARE(int(::startLanguage(InterfaceLanguage::fromCode(option))), expected);
}

void TstLanguage::qtsOwnWordsFollow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("yes"); // a message box's button
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Chinese") << int(Language::Chinese) << QStringLiteral("是(&Y)")
                             << QStringLiteral("取消");
    QTest::newRow("English") << int(Language::English) << QStringLiteral("&Yes")
                             << QStringLiteral("Cancel");
}

void TstLanguage::qtsOwnWordsFollow()
{
    QFETCH(int, language);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    // Qt's built-in words are English, so a translation is expected for Chinese alone.
    QCOMPARE(InterfaceLanguage::qtTranslated(), Language(language) == Language::Chinese);
    // The buttons the message seam's boxes and the file dialogs show.
    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::Cancel);
    // The box is not shown: its standard buttons get their texts when they are made, which is why
    // the language is applied first.
    QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), cancel);
}

void TstLanguage::aboutBox_data()
{
    captionsFit_data();
}

void TstLanguage::aboutBox()
{
    QFETCH(int, language);
    QVERIFY(InterfaceLanguage::apply(Language(language)));
    Rig rig;
    QAction *about = rig.action("actAbout");
    QVERIFY(about && about->isEnabled());
    about->trigger();
    QCOMPARE(rig.asked.size(), 1);
    // Refers into the Rig's list, so it stays valid as long as no further box is recorded.
    const Message &m = rig.asked[0].message;
    QCOMPARE(m.title, AboutBox::title());
    QVERIFY(m.title.contains(QLatin1String("phcal")));
    // These parts must appear in both languages. qVersion() is the Qt the program runs with, which
    // may differ from the one it was built with.
    for (const QString &part :
         {QStringLiteral("phcal " PHCAL_VERSION), QString::fromLatin1(qVersion()),
          QStringLiteral("GPL-3.0-or-later"), Vendor::name(), Vendor::kWebAddress,
          Vendor::kTelephone, Vendor::windowCaption()})
        QVERIFY2(m.text.contains(part), qPrintable(part + QStringLiteral(" not in ") + m.text));
    // Built from a checkout: the revision is named.
    const QString revision = QStringLiteral(PHCAL_GIT_REVISION);
    if (!revision.isEmpty())
        QVERIFY(m.text.contains(revision));
    if (Language(language) == Language::English)
        QVERIFY(m.text.contains(QLatin1String("Licence")));
}

// Makes the QApplication the widgets need and runs the slots. The class is declared in a source
// file, so its moc file is included after it.
QTEST_MAIN(TstLanguage)
#include "tst_language.moc"
