// What a poll's queries came to, as its summary line says it: sound first, the traffic
// history's verdicts in its order, any other verdict after them, none last.
#include "cli/polltally.h"

#include <QTest>

class TstPollTally : public QObject {
    Q_OBJECT
private slots:
    void summary_data();
    void summary();
};

void TstPollTally::summary_data()
{
    QTest::addColumn<QStringList>("verdicts"); // each query's, in the order they ended
    QTest::addColumn<QString>("line");

    QTest::newRow("sound only") << QStringList{"sound", "sound"} << "poll: 2 queries: 2 sound";
    QTest::newRow("none after the usual")
        << QStringList{"none", "crc", "exception:02", "sound", "address"}
        << "poll: 5 queries: 1 sound, 1 crc, 1 address, 1 exception:02, 1 none";
    QTest::newRow("none after those outside the usual list")
        << QStringList{"none", "early", "none", "late", "mbap-length", "transaction", "crc"}
        << "poll: 7 queries: 0 sound, 1 crc, 1 early, 1 late, 1 mbap-length, 1 transaction, "
           "2 none";
}

void TstPollTally::summary()
{
    QFETCH(QStringList, verdicts);
    QFETCH(QString, line);
    PollTally tally;
    for (const QString &v : std::as_const(verdicts))
        tally.count(1, v);
    QCOMPARE(tally.summary(), QStringList{line});
}

QTEST_GUILESS_MAIN(TstPollTally)
#include "tst_polltally.moc"
