/*
 * Runs a RecordsTable over one fixed history of four records and checks what it gives back by row.
 * One test reads marks, changes and cell texts with no filter set; the other sets a filter for
 * each data row and compares the ids left. Both build a fresh table and call setRecords() before
 * reading it, so no state passes between them.
 */
#include "features/calibration/recordstable.h"

#include <QDateTime>
#include <QTest>

// The records list: newest first, the newest of each tag marked, each coefficient against the
// tag's previous confirmed one, narrowed by tag, address and local days.

namespace {

CalibrationRecord record(qint64 id, const char *tag, int address, const char *local,
                         const char *coefficient, bool verified)
{
    CalibrationRecord r;
    r.id = id;
    r.tag = QString::fromLatin1(tag);
    r.address = address;
    // The text carries no zone, so Qt reads it as local time: the day filters below hold in
    // whatever zone the test runs.
    r.utcMs = QDateTime::fromString(QString::fromLatin1(local), Qt::ISODate).toMSecsSinceEpoch();
    r.coefficient = QString::fromLatin1(coefficient);
    r.verified = verified;
    return r;
}

// In the order they were stored, which is not the order shown.
QList<CalibrationRecord> history()
{
    // Records 2 and 3 share one time, so their order rests on the tie rule alone.
    return {
        record(1, "PH-1", 1, "2026-03-01T09:00:00", "1.000", true),
        record(2, "PH-1", 1, "2026-03-05T09:00:00", "1.5", false), // the sensor did not take it
        record(3, "PH-2", 7, "2026-03-05T09:00:00", "2.004008", true),
        record(4, "PH-1", 1, "2026-03-09T18:30:00", "1.1", true),
    };
}

QList<qint64> idsShown(const RecordsTable &t)
{
    QList<qint64> ids;
    for (int row = 0; row < t.rowCount(); ++row)
        ids << t.at(row).id;
    return ids;
}

} // namespace

// Qt Test pairs filter_data() with filter() by name and runs filter() once for each row added
// there.
class TstRecordsTable : public QObject {
    Q_OBJECT
private slots:
    void newestFirstMarkedAndCompared();
    void filter_data();
    void filter();
};

void TstRecordsTable::newestFirstMarkedAndCompared()
{
    RecordsTable t;
    t.setRecords(history());
    QCOMPARE(idsShown(t), (QList<qint64>{4, 3, 2, 1})); // the same time: the later record first
    const QList<bool> latest = {true, true, false, false};
    for (int row = 0; row < 4; ++row)
        QCOMPARE(t.latestOfTag(row), latest[row]);
    // Against the previous confirmed coefficient: record 2 was never taken by the sensor.
    QVERIFY(qAbs(*t.change(0) - 0.1) < 1e-12);
    // Record 3 is the only one of PH-2, so it has nothing to be compared with.
    QCOMPARE(t.change(1), std::nullopt);
    // An unconfirmed record still gets a change of its own: 1.5 - 1.000 = 0.5. The tolerance
    // absorbs the rounding of doubles.
    QVERIFY(qAbs(*t.change(2) - 0.5) < 1e-12);
    QCOMPARE(t.change(3), std::nullopt);
    QCOMPARE(t.data(t.index(0, RecordsTable::Change)).toString(), QStringLiteral("+0.1000"));
    QCOMPARE(t.data(t.index(3, RecordsTable::Change)).toString(), QStringLiteral("—"));
    QCOMPARE(t.data(t.index(0, RecordsTable::Tag)).toString(), QStringLiteral("PH-1（最新）"));
    QCOMPARE(t.data(t.index(2, RecordsTable::Tag)).toString(), QStringLiteral("PH-1"));
    QCOMPARE(t.data(t.index(2, RecordsTable::Result)).toString(), QStringLiteral("未验证"));
    QCOMPARE(t.data(t.index(2, 0), RecordsTable::kVerifiedRole).toBool(), false);
    QCOMPARE(t.tags(), (QStringList{"PH-1", "PH-2"}));
}

void TstRecordsTable::filter_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("address"); // 0: any
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<qint64>>("ids");

    // A null tag, address 0 and invalid dates each leave their condition open.
    QTest::newRow("everything") << QString() << 0 << QDate() << QDate()
                                << QList<qint64>{4, 3, 2, 1};
    QTest::newRow("one tag") << "PH-1" << 0 << QDate() << QDate() << QList<qint64>{4, 2, 1};
    QTest::newRow("one address") << QString() << 7 << QDate() << QDate() << QList<qint64>{3};
    // Record 4 is from 18:30 on the last day, so the end date must cover that whole day, not just
    // its midnight.
    QTest::newRow("days, both ends kept")
        << QString() << 0 << QDate(2026, 3, 5) << QDate(2026, 3, 9) << QList<qint64>{4, 3, 2};
    QTest::newRow("one day") << QString() << 0 << QDate(2026, 3, 1) << QDate(2026, 3, 1)
                             << QList<qint64>{1};
    // Record 3 falls within these days but has the other tag; record 1 has the tag but comes a day
    // too early.
    QTest::newRow("tag and days") << "PH-1" << 0 << QDate(2026, 3, 2) << QDate(2026, 3, 31)
                                  << QList<qint64>{4, 2};
    // PH-2 was stored at address 7 only: conditions must hold together, not one or the other.
    QTest::newRow("nothing") << "PH-2" << 1 << QDate() << QDate() << QList<qint64>{};
}

void TstRecordsTable::filter()
{
    QFETCH(QString, tag);
    QFETCH(int, address);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<qint64>, ids);

    RecordsTable t;
    t.setRecords(history());
    RecordsTable::Filter f;
    f.tag = tag;
    // 0 leaves the filter's address as constructed, rather than asking for address 0.
    if (address)
        f.address = address;
    f.from = from;
    f.to = to;
    t.setFilter(f);
    QCOMPARE(idsShown(t), ids);
    // shown() must give the same records as the rows, in the same order.
    QList<qint64> exported;
    for (const CalibrationRecord &r : t.shown())
        exported << r.id;
    QCOMPARE(exported, ids);
    // Marks and changes come from the whole history, not from the rows left.
    if (!ids.isEmpty() && ids.first() == 4)
        QVERIFY(t.change(0).has_value() && t.latestOfTag(0));
}

// No GUI application is needed, since cells are read through data() without a view.
QTEST_GUILESS_MAIN(TstRecordsTable)
#include "tst_recordstable.moc"
