/*
 * Checks that the program's texts appear in the chosen interface language, with Chinese as the
 * reference wording. A test first switches the language for the whole process, then asks the form
 * layout, vendor texts and window texts what they show and compares that with their reference. The
 * English checks gather every failing text in a list and report them together. Because the
 * language is shared state, it is put back to Chinese after each test. One further check reads a
 * source header, so that the hand-written list the others walk through stays complete.
 */
#include "features/form/formlayout.h"
#include "features/form/vendor.h"
#include "features/form/windowtexts.h"
#include "translations/language.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// A character English never shows: an ideograph, CJK punctuation or a full-width form.
bool hasCjk(const QString &text)
{
    for (const QChar c : text) {
        // These are UTF-16 units: 错 (U+9519) falls in the second range and a full-width colon
        // (U+FF1A) in the last.
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303f) || (u >= 0x3400 && u <= 0x9fff) ||
            (u >= 0xf900 && u <= 0xfaff) || (u >= 0xff00 && u <= 0xffef))
            return true;
    }
    return false;
}

// Empty, the reference itself, or still holding Chinese.
bool untranslated(const QString &reference, const QString &shown)
{
    // A reference without Chinese, such as a plain number, needs no translation and passes
    // whatever is shown.
    return hasCjk(reference) && (shown.isEmpty() || shown == reference || hasCjk(shown));
}

// The placeholders %1, %2 ... of a text, in order: a translation must keep every one.
QStringList placeholders(const QString &text)
{
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // Sorting lets a translation reorder its placeholders: "%2 of %1" matches "%1 / %2". Repeats
    // are kept, so a marker used twice must appear twice in both texts.
    found.sort();
    return found;
}

} // namespace

// Lets Language travel through the QVariant-based columns of the test data.
Q_DECLARE_METATYPE(Language)

// The embedded translations: the language each locale gives, and an English text for every
// Chinese text of the main window and of the table of window texts.
class TstTranslations : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void languageOfLocale_data();
    void languageOfLocale();
    void codes();
    void controlTableInEnglish();
    void windowTextsInEnglish();
    void everyWindowTextIsListed();
    void chineseShowsTheReference();
};

// Qt Test calls this after each test function and each data row, even when a check failed and
// returned early, so English cannot leak into the next test.
void TstTranslations::cleanup()
{
    InterfaceLanguage::apply(Language::Chinese);
}

void TstTranslations::languageOfLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Language>("written"); // the language of the program's own texts
    QTest::addColumn<Language>("language");
    const Language zh = Language::Chinese;
    const Language en = Language::English;
    QTest::newRow("zh_CN") << QLocale(QStringLiteral("zh_CN")) << zh << zh;
    QTest::newRow("zh_TW") << QLocale(QStringLiteral("zh_TW")) << zh << zh;
    QTest::newRow("zh_HK") << QLocale(QStringLiteral("zh_HK")) << zh << zh;
    // C and POSIX: the texts as written, Chinese for the window, English for the tool.
    QTest::newRow("C") << QLocale::c() << zh << zh;
    QTest::newRow("POSIX") << QLocale(QStringLiteral("POSIX")) << zh << zh;
    QTest::newRow("C, a program written in English") << QLocale::c() << en << en;
    QTest::newRow("POSIX, a program written in English")
        << QLocale(QStringLiteral("POSIX")) << en << en;
    // The written language decides only for C and POSIX. A Chinese locale gives Chinese even to a
    // program written in English.
    QTest::newRow("zh_CN, a program written in English")
        << QLocale(QStringLiteral("zh_CN")) << en << zh;
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << zh << en;
    QTest::newRow("en_GB") << QLocale(QStringLiteral("en_GB")) << zh << en;
    // A locale that is neither Chinese nor English gets English, not the language the texts were
    // written in.
    QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE")) << zh << en;
    QTest::newRow("ja_JP") << QLocale(QStringLiteral("ja_JP")) << zh << en;
}

void TstTranslations::languageOfLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(Language, written);
    QFETCH(Language, language);
    QCOMPARE(InterfaceLanguage::ofLocale(locale, written), language);
}

void TstTranslations::codes()
{
    for (const Language l : {Language::Chinese, Language::English})
        QCOMPARE(InterfaceLanguage::fromCode(InterfaceLanguage::code(l)), l);
    QCOMPARE(InterfaceLanguage::code(Language::English), QStringLiteral("en"));
    QCOMPARE(InterfaceLanguage::code(Language::Chinese), QStringLiteral("zh"));
    // Codes must match exactly: upper case, a full locale name or a spelled-out language is
    // refused, not mapped to the nearest language.
    for (const char *bad : {"", "EN", "fr", "zh_CN", "english"})
        QVERIFY2(!InterfaceLanguage::fromCode(QString::fromLatin1(bad)), bad);
}

void TstTranslations::controlTableInEnglish()
{
    QVERIFY(InterfaceLanguage::apply(Language::English));
    QCOMPARE(InterfaceLanguage::current(), Language::English);
    // Failures are collected instead of stopping at the first, so one run names every text still
    // to be translated.
    QStringList left;
    for (const ControlSpec &spec : FormLayout::controls()) {
        const QString text = FormLayout::shownText(spec);
        if (spec.caption && untranslated(spec.text, text))
            left << spec.objectName + QStringLiteral(" text: ") + text;
        // Text that is not a caption is a value the control holds, so switching the language must
        // leave it exactly as the table has it.
        if (!spec.caption && text != spec.text)
            left << spec.objectName + QStringLiteral(" holds ") + text + QStringLiteral(", not ") +
                        spec.text;
        if (untranslated(spec.toolTip, FormLayout::shownToolTip(spec)))
            left << spec.objectName + QStringLiteral(" tooltip: ") + spec.toolTip;
        // A shortened caption tells its full wording, in English, in its tooltip.
        if (spec.shortened && (untranslated(spec.text, FormLayout::fullWording(spec)) ||
                               FormLayout::shownToolTip(spec).isEmpty()))
            left << spec.objectName + QStringLiteral(" full wording: ") +
                        FormLayout::fullWording(spec);
    }
    // These calls return only the shown text, with no reference beside it, so the test looks for
    // leftover Chinese directly. The web address and the telephone number must survive in the
    // English wording.
    for (const QString &vendor : {Vendor::windowCaption(), Vendor::footerNotice()}) {
        if (hasCjk(vendor))
            left << vendor;
    }
    QVERIFY(Vendor::windowCaption().contains(Vendor::kWebAddress));
    QVERIFY(Vendor::footerNotice().contains(Vendor::kTelephone));
    if (untranslated(QString::fromUtf8(FormLayout::kIndicatorTip), FormLayout::indicatorTip()))
        left << FormLayout::indicatorTip();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
}

void TstTranslations::windowTextsInEnglish()
{
    QVERIFY(InterfaceLanguage::apply(Language::English));
    QStringList left;
    for (const WindowTexts::Text &t : WindowTexts::kAll) {
        const QString reference = QString::fromUtf8(t.source);
        const QString shown = t();
        // An untranslated text is reported once. Placeholders are compared only for real
        // translations, where a lost %1 would leave the value filled in at run time with no place
        // to go.
        if (untranslated(reference, shown))
            left << reference;
        else if (placeholders(shown) != placeholders(reference))
            left << reference + QStringLiteral(" lost a placeholder: ") + shown;
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
}

void TstTranslations::everyWindowTextIsListed()
{
    // kAll is written by hand: a text added to the header and not to the list would escape
    // the check above.
    QFile header(QStringLiteral(PHCAL_SOURCE_DIR "/features/form/windowtexts.h"));
    // The header is read from the source tree, so that tree must be present where the test runs.
    QVERIFY(header.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(header.readAll());
    // Group 1 captures the literal as spelled in the source. A backslash is taken together with
    // the character after it, so an escaped quote does not end the text early, and the literal may
    // start on the line after the comma.
    static const QRegularExpression noop(QStringLiteral(
        "QT_TRANSLATE_NOOP\\(\\s*\"WindowTexts\",\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\)"));
    QSet<QString> listed;
    for (const WindowTexts::Text &t : WindowTexts::kAll)
        listed << QString::fromUtf8(t.source);
    int found = 0;
    for (auto it = noop.globalMatch(source); it.hasNext(); ++found) {
        QString text = it.next().captured(1);
        // The header spells a line break as backslash and n, while the compiled list holds a real
        // line feed. Without this step such a text would never be found in the set.
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        QVERIFY2(listed.contains(text), qPrintable(text + QStringLiteral(" is not in kAll")));
    }
    // If the pattern stopped matching the header, the loop would check nothing and the test would
    // pass, so at least one match is required.
    QVERIFY(found > 0);
}

void TstTranslations::chineseShowsTheReference()
{
    // Going through English first makes this a real switch back, not just the state cleanup() left
    // behind.
    QVERIFY(InterfaceLanguage::apply(Language::English));
    QVERIFY(InterfaceLanguage::apply(Language::Chinese));
    QCOMPARE(InterfaceLanguage::current(), Language::Chinese);
    for (const ControlSpec &spec : FormLayout::controls()) {
        // A composed text is not compared, as the table's wording need not be what the control
        // shows.
        if (!spec.composed)
            QCOMPARE(FormLayout::shownText(spec), spec.text);
        // No tooltip beyond the table's: the Chinese captions are not shortened.
        QCOMPARE(FormLayout::shownToolTip(spec), spec.toolTip);
    }
    QCOMPARE(Vendor::footerNotice(), Vendor::footerNotice(Vendor::In::Reference));
    // The layout table must carry the same footer as the vendor code, so a change to one has to
    // reach the other.
    QCOMPARE(FormLayout::find(QStringLiteral("Label4"))->text, Vendor::footerNotice());
    QCOMPARE(Vendor::windowCaption(),
             QStringLiteral("QK4470N酸碱度传感器校正工具软件-示例仪器 ") + Vendor::kWebAddress);
    for (const WindowTexts::Text &t : WindowTexts::kAll)
        QCOMPARE(t(), QString::fromUtf8(t.source));
}

QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
