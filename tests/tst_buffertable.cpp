/*
 * Checks the buffer table's pH lookup by temperature and its list of buffer pairs. valueAt() runs
 * once for each row of valueAt_data() and compares the pH, its display text and the mark for a
 * temperature outside the table. pairs() checks the order and texts of the pairs, which side is
 * the alkaline one, and the reading of a pair back from text.
 */
#include "features/calibration/buffertable.h"

#include <QTest>

// Expected values worked by hand from the NBS/NIST table: linear between the 5 degC columns,
// rounded to three decimals.

using BufferTable::Buffer;
// Lets a Buffer be held in a QVariant, which is how Qt Test carries the column values to QFETCH.
Q_DECLARE_METATYPE(BufferTable::Buffer)

class TstBufferTable : public QObject {
    Q_OBJECT
private slots:
    void valueAt_data();
    void valueAt();
    void pairs();
};

void TstBufferTable::valueAt_data()
{
    QTest::addColumn<Buffer>("buffer");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<double>("pH");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("outOfTable");

    QTest::newRow("borax at 25") << Buffer::Borax << 25.0 << 9.180 << "9.18" << false;
    // Between columns: 21 is one fifth of the way from 20 to 25.
    QTest::newRow("borax at 21") << Buffer::Borax << 21.0 << 9.216 << "9.22" << false;
    QTest::newRow("phthalate at 25") << Buffer::Phthalate << 25.0 << 4.006 << "4.01" << false;
    // 4.025 lies midway between two displayed values and must show as the upper one.
    QTest::newRow("phthalate at 37") << Buffer::Phthalate << 37.0 << 4.025 << "4.03" << false;
    QTest::newRow("phthalate at 12.3") << Buffer::Phthalate << 12.3 << 4.000 << "4.00" << false;
    QTest::newRow("phosphate at 17") << Buffer::Phosphate << 17.0 << 6.892 << "6.89" << false;
    QTest::newRow("carbonate at 33") << Buffer::Carbonate << 33.0 << 9.942 << "9.94" << false;
    QTest::newRow("carbonate at 3") << Buffer::Carbonate << 3.0 << 10.274 << "10.27" << false;
    // The ends are inside the table; beyond them the nearest end, marked.
    QTest::newRow("borax at 0") << Buffer::Borax << 0.0 << 9.464 << "9.46" << false;
    QTest::newRow("borax at 50") << Buffer::Borax << 50.0 << 9.011 << "9.01" << false;
    QTest::newRow("borax at -5") << Buffer::Borax << -5.0 << 9.464 << "9.46" << true;
    // A hundredth of a degree past the end is enough to set the mark.
    QTest::newRow("phthalate at 50.01") << Buffer::Phthalate << 50.01 << 4.057 << "4.06" << true;
    QTest::newRow("phosphate at 80") << Buffer::Phosphate << 80.0 << 6.833 << "6.83" << true;
}

void TstBufferTable::valueAt()
{
    QFETCH(Buffer, buffer);
    QFETCH(double, celsius);
    QFETCH(double, pH);
    QFETCH(QString, shown);
    QFETCH(bool, outOfTable);

    const BufferTable::AtTemperature v = BufferTable::valueAt(buffer, celsius);
    QCOMPARE(v.pH, pH);
    QCOMPARE(BufferTable::shown(v.pH), shown);
    QCOMPARE(v.outOfTable, outOfTable);
}

void TstBufferTable::pairs()
{
    // The default first; the higher value of each pair is its alkaline point.
    QStringList texts;
    for (const BufferTable::Pair &p : BufferTable::pairs()) {
        texts << p.text();
        QVERIFY(BufferTable::nominal(p.alkaline) > BufferTable::nominal(p.acid));
    }
    // The outer parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(texts, (QStringList{"9.18/4.01", "10.01/4.01", "9.18/6.86", "6.86/4.01"}));
    BufferTable::Pair p{Buffer::Borax, Buffer::Phthalate};
    // The leading space must be tolerated. p starts as another pair, so finding Carbonate proves
    // that the call wrote to it.
    QVERIFY(BufferTable::pairFromText(QStringLiteral(" 10.01/4.01"), &p));
    QCOMPARE(p.alkaline, Buffer::Carbonate);
    QVERIFY(!BufferTable::pairFromText(QStringLiteral("9.18/7.00"), &p));
}

QTEST_GUILESS_MAIN(TstBufferTable)
#include "tst_buffertable.moc"
