/*
 * Checks which texts the field functions take as numbers and what they give back. Each _data slot
 * fills a table and Qt Test runs the slot named like it once per row, where QFETCH picks the
 * columns by name and type, so both slots of a pair must agree on them. The pairs go from text to
 * double, from double to its two roundings, and from text straight to a byte.
 */
#include "text/fieldnumber.h"

#include <QTest>

#include <cmath>

class TstNumbers : public QObject {
    Q_OBJECT
private slots:
    void fieldNumber_data();
    void fieldNumber();
    void rounding_data();
    void rounding();
    void bytes_data();
    void bytes();
};

void TstNumbers::fieldNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "7" << true << 7.0;
    QTest::newRow("blanks around") << " 7 " << true << 7.0;
    QTest::newRow("tab around") << "\t7\t" << true << 7.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("plus sign") << "+3" << true << 3.0;
    // QCOMPARE weighs doubles relative to the smaller magnitude, so against an expected 0.0 only a
    // zero passes, of either sign.
    QTest::newRow("minus zero") << "-0" << true << 0.0;
    QTest::newRow("exponent") << "1.5e2" << true << 150.0;
    QTest::newRow("exponent upper signed") << "25E-1" << true << 2.5;
    QTest::newRow("underflow is zero") << "1e-400" << true << 0.0;
    // The largest double is about 1.8e308. Overflow is refused instead of giving infinity, while
    // the underflow above still counts as a number.
    QTest::newRow("overflow") << "1e309" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks only") << "   " << false << 0.0;
    QTest::newRow("point only") << "." << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("vb hex") << "&H10" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("grouping") << "1,000" << false << 0.0;
    QTest::newRow("inner blank") << "1 0" << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << false << 0.0;
    QTest::newRow("cjk digits") << QString::fromUtf8("１２") << false << 0.0;
    QTest::newRow("control char") << QString::fromLatin1("1\x01") << false << 0.0;
    QTest::newRow("million digits") << QString(1000000, QLatin1Char('9')) << false << 0.0;
    // Either side of the length a short text is converted without an allocation.
    QTest::newRow("63 characters")
        << QStringLiteral("0.") + QString(61, QLatin1Char('5')) << true << 0.5555555555555556;
    QTest::newRow("64 characters")
        << QStringLiteral("0.") + QString(62, QLatin1Char('5')) << true << 0.5555555555555556;
    // Digits past a double's precision change nothing: length alone is no ground for refusal. The
    // million nines fail because their value is out of range.
    QTest::newRow("long fraction")
        << QStringLiteral("0.") + QString(100000, QLatin1Char('1')) << true << 0.1111111111111111;
}

void TstNumbers::fieldNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    // The leading :: is needed, since the slot of the same name hides the free function here.
    const auto v = ::fieldNumber(text);
    QCOMPARE(v.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*v, value);
}

void TstNumbers::rounding_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("floor");
    QTest::addColumn<double>("nearest");
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while floor takes
    // -2.5 down to -3.
    QTest::newRow("2.5") << 2.5 << 2.0 << 2.0;
    QTest::newRow("3.5") << 3.5 << 3.0 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -3.0 << -2.0;
    QTest::newRow("7.9") << 7.9 << 7.0 << 8.0;
    QTest::newRow("-0.5") << -0.5 << -1.0 << -0.0;
    QTest::newRow("60000.7") << 60000.7 << 60000.0 << 60001.0;
    QTest::newRow("50.5") << 50.5 << 50.0 << 50.0;
}

void TstNumbers::rounding()
{
    QFETCH(double, in);
    QFETCH(double, floor);
    QFETCH(double, nearest);
    QCOMPARE(floorOf(in), floor);
    QCOMPARE(roundHalfEven(in), nearest);
}

void TstNumbers::bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("floorByte"); // -1: no byte
    QTest::addColumn<int>("nearestByte");
    QTest::newRow("2.9") << "2.9" << 2 << 3;
    QTest::newRow("255.4") << "255.4" << 255 << 255;
    // The range applies after rounding: 255.5 floors to 255, but its tie goes to the even 256,
    // which no byte holds.
    QTest::newRow("255.5") << "255.5" << 255 << -1;
    QTest::newRow("256") << "256" << -1 << -1;
    QTest::newRow("300") << "300" << -1 << -1;
    // Floor gives -1 and so no byte; nearest gives zero, which is one.
    QTest::newRow("-0.2") << "-0.2" << -1 << 0;
    QTest::newRow("-0") << "-0" << 0 << 0;
    QTest::newRow("letters") << "x" << -1 << -1;
}

void TstNumbers::bytes()
{
    QFETCH(QString, text);
    QFETCH(int, floorByte);
    QFETCH(int, nearestByte);
    const auto f = fieldByteFloor(text);
    const auto n = fieldByteNearest(text);
    // Widened to int, a byte stays within 0 to 255, so -1 can stand for an empty result.
    QCOMPARE(f ? int(*f) : -1, floorByte);
    QCOMPARE(n ? int(*n) : -1, nearestByte);
}

QTEST_GUILESS_MAIN(TstNumbers)
#include "tst_numbers.moc"
