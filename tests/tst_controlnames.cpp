// The names of the window's controls: the constants are FormLayout's table, no more and no
// less, and the headless form refuses a name that is not one of them instead of making it up.
#include "features/form/controlnames.h"
#include "features/form/formlayout.h"
#include "features/form/headlessform.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// Writes through a control's name and reads it back.
using Use = std::function<QString(HeadlessForm &, const Control &)>;

QStringList g_criticals;

void recordCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        g_criticals << message;
}

} // namespace

class TstControlNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void namesAreTheLayouts();
    void unknownNameRefused_data();
    void unknownNameRefused();
};

void TstControlNames::initTestCase()
{
    // The refusal's message is what this test looks at; in every other test it ends the test.
    qunsetenv("QT_FATAL_CRITICALS");
}

void TstControlNames::namesAreTheLayouts()
{
    QSet<QString> named;
    for (const char *name : Controls::kSingles)
        named.insert(QString::fromLatin1(name));
    QSet<QString> groups;
    for (const ControlGroup &g : Controls::kGroups)
        groups.insert(QString::fromLatin1(g.name));
    QCOMPARE(named.size(), qsizetype(std::size(Controls::kSingles)));
    QCOMPARE(groups.size(), qsizetype(std::size(Controls::kGroups)));

    static const QRegularExpression member(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    QSet<QString> laidOut;
    QSet<QString> groupsLaidOut;
    for (const ControlSpec &spec : FormLayout::controls()) {
        const auto m = member.match(spec.objectName);
        QVERIFY2(m.hasMatch() ? groups.contains(m.captured(1)) : named.contains(spec.objectName),
                 qPrintable(spec.objectName));
        (m.hasMatch() ? groupsLaidOut : laidOut)
            .insert(m.hasMatch() ? m.captured(1) : spec.objectName);
    }
    QCOMPARE(named, laidOut);
    QCOMPARE(groups, groupsLaidOut);
    // A constant is its own name, a group's member its name and index.
    QCOMPARE(QString::fromLatin1(Controls::txtStationID), QStringLiteral("txtStationID"));
    QCOMPARE(Controls::txtValue(2).objectName(), QStringLiteral("txtValue(2)"));
}

void TstControlNames::unknownNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<Use>("use");
    QTest::addColumn<int>("calls"); // through the name
    const Use text = [](HeadlessForm &f, const Control &c) {
        f.setText(c, QStringLiteral("7.00"));
        f.setTextColour(c, rgb(255, 0, 0));
        return f.text(c);
    };
    const Use tip = [](HeadlessForm &f, const Control &c) {
        f.setToolTip(c, QStringLiteral("tip"));
        return f.toolTip(c);
    };
    const Use list = [](HeadlessForm &f, const Control &c) {
        f.selectEntry(c, 0);
        f.setEntryToolTip(c, 0, QStringLiteral("tip"));
        return f.listEntry(c, 0) + QString::number(f.listCount(c) + f.listIndex(c) + 1);
    };
    QTest::newRow("a misspelt box") << "txtValeu" << 0 << text << 3;
    QTest::newRow("a member beyond its group") << "txtValue" << 4 << text << 3;
    QTest::newRow("a single control with an index") << "txtStationID" << 0 << text << 3;
    QTest::newRow("a tooltip") << "txtStation" << -1 << tip << 2;
    QTest::newRow("a list") << "Combo3" << -1 << list << 5;
}

void TstControlNames::unknownNameRefused()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(Use, use);
    QFETCH(int, calls);

    HeadlessForm form;
    const Control control(name, index);
    g_criticals.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordCritical);
    const QString readBack = use(form, control);
    qInstallMessageHandler(before);

    // Nothing was made up: it reads as a control the window does not have, and every call
    // through the name said so.
    QVERIFY(readBack.isEmpty() || readBack == QLatin1String("0"));
    QCOMPARE(
        g_criticals,
        QStringList(calls, QStringLiteral("HeadlessForm: the window has no control named \"%1\"")
                               .arg(control.objectName())));
}

QTEST_GUILESS_MAIN(TstControlNames)
#include "tst_controlnames.moc"
