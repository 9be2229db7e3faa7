#include "features/calibration/stabilityrule.h"

#include <QTest>

#include <cmath>

// Series of raw readings a second apart, judged at their last reading with the default rule:
// over 30 s a spread of at most 3 counts and a least-squares slope of at most 2 counts a
// minute. Each series is a formula of the time t in seconds; NaN: no reading that second.

using Series = std::function<double(int t)>;
Q_DECLARE_METATYPE(Series)

class TstStabilityRule : public QObject {
    Q_OBJECT
private slots:
    void series_data();
    void series();
    void resetForgetsThePoint();
    void settingsChangeTheLimits();
};

void TstStabilityRule::series_data()
{
    QTest::addColumn<Series>("reading");
    QTest::addColumn<int>("seconds"); // readings at 0, 1, ... seconds
    QTest::addColumn<bool>("stable");
    QTest::addColumn<double>("spread");
    QTest::addColumn<double>("slope");  // counts a minute
    QTest::addColumn<QString>("unmet"); // the criteria not met: time, spread, slope

    // Settled.
    QTest::newRow("level") << Series([](int) { return 1500.0; }) << 40 << true << 0.0 << 0.0
                           << QStringLiteral("");
    QTest::newRow("level, a window exactly")
        << Series([](int) { return 1500.0; }) << 31 << true << 0.0 << 0.0 << QStringLiteral("");
    QTest::newRow("level, one reading short of the window")
        << Series([](int) { return 1500.0; }) << 30 << false << 0.0 << 0.0
        << QStringLiteral("time");
    // Two readings say nothing of how the reading moved between them.
    QTest::newRow("level, two readings a window apart")
        << Series([](int t) { return t % 30 == 0 ? 1500.0 : std::nan(""); }) << 31 << false << 0.0
        << 0.0 << QStringLiteral("time");
    // 1499, 1500, 1501, 1502 over and over: spread 3, no trend to speak of.
    QTest::newRow("noise of 3 counts") << Series([](int t) { return 1499.0 + t % 4; }) << 40 << true
                                       << 3.0 << std::nan("") << QStringLiteral("");
    // Noisy.
    QTest::newRow("noise of 4 counts") << Series([](int t) { return 1498.0 + t % 5; }) << 40
                                       << false << 4.0 << std::nan("") << QStringLiteral("spread");
    QTest::newRow("one spike") << Series([](int t) { return t == 35 ? 1506.0 : 1500.0; }) << 40
                               << false << 6.0 << std::nan("") << QStringLiteral("spread");
    // Drifting: the slope rule catches what the spread lets through.
    QTest::newRow("drift of 2 counts a minute") << Series([](int t) { return 1500 + t / 30.0; })
                                                << 40 << true << 1.0 << 2.0 << QStringLiteral("");
    QTest::newRow("drift of 3 counts a minute")
        << Series([](int t) { return 1500 + t / 20.0; }) << 40 << false << 1.5 << 3.0
        << QStringLiteral("slope");
    QTest::newRow("falling 3 counts a minute")
        << Series([](int t) { return 1500 - t / 20.0; }) << 40 << false << 1.5 << -3.0
        << QStringLiteral("slope");
    QTest::newRow("drift of 6 counts a minute")
        << Series([](int t) { return 1500 + t / 10.0; }) << 40 << false << 3.0 << 6.0
        << QStringLiteral("slope");
    // Stepping: the probe moved into another buffer.
    QTest::newRow("step 10 s ago")
        << Series([](int t) { return t < 30 ? 1500.0 : 1200.0; }) << 40 << false << 300.0
        << std::nan("") << QStringLiteral("spread slope");
    QTest::newRow("step a window ago") << Series([](int t) { return t < 10 ? 1500.0 : 1200.0; })
                                       << 41 << true << 0.0 << 0.0 << QStringLiteral("");
    QTest::newRow("small step of 2 counts")
        << Series([](int t) { return t < 25 ? 1500.0 : 1502.0; }) << 40 << false << 2.0
        << std::nan("") << QStringLiteral("slope");
}

void TstStabilityRule::series()
{
    QFETCH(Series, reading);
    QFETCH(int, seconds);
    QFETCH(bool, stable);
    QFETCH(double, spread);
    QFETCH(double, slope);
    QFETCH(QString, unmet);

    StabilityRule rule;
    int inWindow = 0; // the readings of the last 30 s, both ends included
    for (int t = 0; t < seconds; ++t) {
        if (std::isnan(reading(t)))
            continue;
        rule.add(1000 * qint64(t) + 123456, reading(t));
        inWindow += t >= seconds - 31;
    }
    const StabilityVerdict v = rule.verdict();
    QCOMPARE(v.stable, stable);
    QCOMPARE(v.spread, spread);
    if (!std::isnan(slope))
        QVERIFY2(std::fabs(v.slopePerMinute - slope) < 1e-9,
                 qPrintable(QString::number(v.slopePerMinute)));
    QCOMPARE(v.samples, inWindow);
    QStringList notMet;
    if (!v.covered)
        notMet << QStringLiteral("time");
    if (!v.spreadWithin)
        notMet << QStringLiteral("spread");
    if (!v.slopeWithin)
        notMet << QStringLiteral("slope");
    QCOMPARE(notMet.join(QLatin1Char(' ')), unmet);
    // Every series has readings at its first and last second.
    QCOMPARE(v.observedMs, 1000 * qint64(seconds - 1));
}

void TstStabilityRule::resetForgetsThePoint()
{
    StabilityRule rule;
    for (int t = 0; t <= 30; ++t)
        rule.add(1000 * t, 1500);
    QVERIFY(rule.verdict().stable);
    rule.reset();
    // The new point is level too, but has not been watched for a whole window yet.
    for (int t = 31; t <= 45; ++t)
        rule.add(1000 * t, 1000);
    QVERIFY(!rule.verdict().covered);
    QVERIFY(!rule.verdict().stable);
    QCOMPARE(rule.verdict().spread, 0.0);
    QCOMPARE(rule.verdict().observedMs, 14000); // from its own first reading
}

void TstStabilityRule::settingsChangeTheLimits()
{
    // A shorter window with tighter limits: what tests and an impatient bench use.
    StabilitySettings s;
    s.window = std::chrono::milliseconds(200);
    s.maxSpread = 1;
    s.maxSlopePerMinute = 100;
    StabilityRule rule(s);
    for (int t = 0; t <= 200; t += 20)
        rule.add(t, 1500 + (t / 20) % 2);
    QVERIFY(rule.verdict().stable);
    rule.add(220, 1502);
    QVERIFY(!rule.verdict().stable); // 1500..1502 inside the last 200 ms
    QCOMPARE(rule.verdict().samples, 11);
}

QTEST_GUILESS_MAIN(TstStabilityRule)
#include "tst_stabilityrule.moc"
