// The trend's core: the ring of readings, its decimation for drawing, its statistics, and the
// listener that fills it from the stream of exchanges.
#include "features/form/measurement.h"
#include "features/trend/trenddecimation.h"
#include "features/trend/trendgaps.h"
#include "features/trend/trendrecorder.h"
#include "features/trend/trendring.h"
#include "features/trend/trendstats.h"
#include "features/trend/trendticks.h"
#include "fixtures/results.h"
#include "modbus/transactionstate.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace {

// Marks a value a row does not have. NaN never equals itself, so the tests look for it with
// std::isnan and never with ==.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr qint64 kStartMs = 1'800'000'000'000; // some time in 2027

// A ring filled the way polling fills it: a row every periodMs, pH noisy around 7 with a slow
// wave (or, on a steady course, both readings climbing or falling a little with every row),
// temperature missing on some rows, and a gap row now and then.
struct Filled {
    // The ring is held by pointer, so fill can hand it out by moving the pointer and leaving the
    // ring where it is.
    std::unique_ptr<TrendRing> ring;
    // Time of the last row, be it a reading or a gap; it stays 0 when no rows were asked for.
    qint64 lastMs = 0;
};

// How the readings run: wandering about 7.00, or every one above (below) the one before.
enum class Course { Wandering, Rising, Falling };

// Rows are evenly spaced whether they hold a reading or a gap, so row i is at kStartMs + i *
// periodMs and tests can work out times from row numbers. The generator is seeded with a constant,
// so the same arguments give the same rows and a failure can be repeated.
Filled fill(qint64 rows, qint64 periodMs, double gapChance, double missingChance, qint64 capacity,
            Course course = Course::Wandering)
{
    const double sign = course == Course::Falling ? -1.0 : 1.0;
    const bool steady = course != Course::Wandering;
    Filled f{std::make_unique<TrendRing>(2, capacity), 0};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 t = kStartMs + i * periodMs;
        // unit gives values from 0 up to but not including 1, so a chance of 0 never makes a gap,
        // and likewise never a missing temperature below.
        if (unit(random) < gapChance) {
            f.ring->appendGap(t);
        } else {
            // A steady course moves by 1e-5 a row. Floats near 7 lie about 5e-7 apart and near 25
            // about 2e-6, so the step survives the rounding and no two neighbouring readings come
            // out equal.
            const float ph =
                steady
                    ? float(7.0 + sign * double(i) * 1e-5)
                    : float(7.0 + 0.2 * std::sin(double(i) / 500.0) + (unit(random) - 0.5) * 0.02);
            const float temp = unit(random) < missingChance ? kNaN
                               : steady                     ? float(25.0 + sign * double(i) * 1e-5)
                                                            : float(25.0 + unit(random));
            const float v[2] = {ph, temp};
            f.ring->append(t, v);
        }
        f.lastMs = t;
    }
    return f;
}

// The same as the ring's own answers, by brute force over its rows.
TrendSummary bruteSummary(const TrendRing &r, qint64 from, qint64 to, int column)
{
    TrendSummary s;
    for (qint64 row = from; row < to; ++row) {
        if (r.isGap(row))
            ++s.gaps;
        if (!std::isnan(r.value(row, column)))
            s.add(r.value(row, column));
    }
    return s;
}

// Searches the half-open range from..to and gives -1 when nothing matches or the range is empty.
// From 10 to 13 it visits 10, 11, 12 forward and 12, 11, 10 backward. With gap set, the column
// plays no part.
qint64 bruteFind(const TrendRing &r, qint64 from, qint64 to, int column, bool gap, bool forward)
{
    for (qint64 i = 0; i < to - from; ++i) {
        const qint64 row = forward ? from + i : to - 1 - i;
        if (gap ? r.isGap(row) : !std::isnan(r.value(row, column)))
            return row;
    }
    return -1;
}

// A request as the recorder sees it going out: the address is the first byte, as in a Modbus RTU
// frame, and wallMs is the time it was sent.
Exchange tx(quint8 address, qint16 cmdType, qint64 ms)
{
    Exchange e;
    e.direction = Exchange::Direction::Tx;
    e.cmdType = cmdType;
    e.request[0] = address;
    e.request[1] = 3;
    e.wallMs = ms;
    return e;
}

// A ring's rows in short: "7 25" a reading, "7 -" one without temperature, "|" a gap.
QString rowsOf(const TrendRing &r)
{
    QStringList out;
    for (qint64 row = r.begin(); row < r.end(); ++row) {
        // Gaps are sorted out first, since a gap row written by its values would look like a
        // reading with both quantities missing. What follows reads columns 0 and 1, so the ring
        // must have two.
        if (r.isGap(row)) {
            out << QStringLiteral("|");
            continue;
        }
        const auto text = [&](int c) {
            return std::isnan(r.value(row, c)) ? QStringLiteral("-")
                                               : QString::number(r.value(row, c));
        };
        out << text(0) + QLatin1Char(' ') + text(1);
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

// Qt Test runs the private slots as tests. One whose name ends in _data is not a test itself: it
// fills the table for its namesake, which then runs once per row and picks up the columns by name
// with QFETCH. Column names and types must therefore match in both.
class TstTrend : public QObject {
    Q_OBJECT
private slots:
    void summariesAgreeWithTheRows_data();
    void summariesAgreeWithTheRows();
    void fullRingDropsItsOldestBlock();
    void timesNeverGoBack();
    void decimation_data();
    void decimation();
    void keptColumnsAgreeWithAFreshDecimation_data();
    void keptColumnsAgreeWithAFreshDecimation();
    void statistics_data();
    void statistics();
    void recorder_data();
    void recorder();
    void sensorsKeyedByTheirLine();
    void longGapsBreakTheLine_data();
    void longGapsBreakTheLine();
    void roundValueTicks_data();
    void roundValueTicks();
    void roundTimeTicks_data();
    void roundTimeTicks();
};

void TstTrend::summariesAgreeWithTheRows_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<double>("gapChance");
    QTest::addColumn<double>("missingChance");
    QTest::addColumn<qint64>("capacity");
    QTest::newRow("part of a block") << qint64(3000) << 0.01 << 0.1 << qint64(100000);
    QTest::newRow("many blocks") << qint64(50000) << 0.001 << 0.5 << qint64(100000);
    // 50000 rows go into room for 12288, so the oldest are long gone and begin() is no longer 0.
    QTest::newRow("wrapped") << qint64(50000) << 0.02 << 0.0 << qint64(3 * 4096);
    // With 999 in 1000 temperatures missing, about 20 are left in 20000 rows, so searches for a
    // reading must pass over long empty stretches.
    QTest::newRow("readings far apart") << qint64(20000) << 0.0 << 0.999 << qint64(100000);
}

void TstTrend::summariesAgreeWithTheRows()
{
    QFETCH(qint64, rows);
    QFETCH(double, gapChance);
    QFETCH(double, missingChance);
    QFETCH(qint64, capacity);
    const Filled f = fill(rows, 50, gapChance, missingChance, capacity);
    const TrendRing &r = *f.ring;
    std::mt19937 random(3);
    // Both ends are included in the draw. r.end() is a valid bound of a half-open range, and two
    // equal draws give an empty range, which must be answered too.
    std::uniform_int_distribution<qint64> at(r.begin(), r.end());
    for (int k = 0; k < 300; ++k) {
        qint64 from = at(random), to = at(random);
        if (from > to)
            std::swap(from, to);
        for (int column = 0; column < 2; ++column) {
            const TrendSummary got = r.summary(from, to, column);
            const TrendExtremes extremes = r.extremes(from, to, column);
            const TrendSummary want = bruteSummary(r, from, to, column);
            QCOMPARE(got.count, want.count);
            QCOMPARE(got.gaps, want.gaps);
            QCOMPARE(extremes.count, want.count);
            QCOMPARE(extremes.gaps, want.gaps);
            // A range without readings has no lowest or highest value, so just its counts are
            // compared.
            if (want.count) {
                QCOMPARE(got.min, want.min);
                QCOMPARE(got.max, want.max);
                QCOMPARE(extremes.min, want.min);
                QCOMPARE(extremes.max, want.max);
                // Minimum and maximum are readings themselves and must match exactly. Mean and
                // deviation are computed, and adding up in another order rounds differently, so
                // they get a tolerance.
                QVERIFY(qAbs(got.mean() - want.mean()) < 1e-9);
                QVERIFY(qAbs(got.standardDeviation() - want.standardDeviation()) < 1e-6);
            }
            QCOMPARE(r.firstReading(from, to, column), bruteFind(r, from, to, column, false, true));
            QCOMPARE(r.lastReading(from, to, column), bruteFind(r, from, to, column, false, false));
        }
        QCOMPARE(r.firstGap(from, to), bruteFind(r, from, to, 0, true, true));
        QCOMPARE(r.lastGap(from, to), bruteFind(r, from, to, 0, true, false));
        // Rows are 50 ms apart from kStartMs, so this time falls 25 ms after a multiple of the
        // period and equals no row's time.
        const qint64 t = kStartMs + (at(random) - r.begin()) * 50 + 25;
        const qint64 bound = r.lowerBound(t);
        // Together the two checks leave one possible answer: the row found is not before t and the
        // row ahead of it is. Either end of the ring stands in where there is no such row.
        QVERIFY(bound == r.end() || r.time(bound) >= t);
        QVERIFY(bound == r.begin() || r.time(bound - 1) < t);
        // The search from a given row needs a start at or before the answer, hence the smaller of
        // the two.
        QCOMPARE(r.lowerBoundFrom(qMin(from, bound), t), bound);
    }
}

void TstTrend::fullRingDropsItsOldestBlock()
{
    const qint64 capacity = 2 * TrendRing::kBlockRows;
    // Five blocks and ten rows into a ring of two blocks: three blocks are dropped, and two full
    // ones plus the ten rows in the newest remain.
    const Filled f = fill(5 * TrendRing::kBlockRows + 10, 50, 0, 0, capacity);
    const TrendRing &r = *f.ring;
    // The newest rows are kept, never more than the capacity and the block being filled.
    QCOMPARE(r.end(), 5 * TrendRing::kBlockRows + 10);
    // Row numbers are not renumbered when a block goes. They count on from the first row ever
    // appended, so begin() moves up to 3 blocks while end() stays the total.
    QCOMPARE(r.begin(), 3 * TrendRing::kBlockRows);
    QCOMPARE(r.time(r.end() - 1), f.lastMs);
    // The ring was filled without gaps or missing values, so each row it still holds is a reading
    // of pH.
    QCOMPARE(r.readings(0), r.end() - r.begin());
    const std::size_t full = r.bytes();
    // Ten times as many rows must not take more memory than before, since what is dropped makes
    // room for what comes.
    const Filled more = fill(50 * TrendRing::kBlockRows, 50, 0, 0, capacity);
    QCOMPARE(more.ring->bytes(), full);

    // A quantity no longer read (the register count cut short): once its readings have all
    // left the ring, it has none to offer.
    TrendRing cut(2, capacity);
    // The second value is missing in phOnly, yet the row is a reading and not a gap, because pH is
    // there.
    const float both[2] = {7.0f, 25.0f};
    const float phOnly[2] = {7.0f, kNaN};
    qint64 t = kStartMs;
    for (qint64 i = 0; i < TrendRing::kBlockRows; ++i, t += 50)
        cut.append(t, both);
    QCOMPARE(cut.readings(1), qint64(TrendRing::kBlockRows));
    // Three more blocks make four in all, twice the capacity, so the first block, the one holding
    // temperatures, has to go.
    for (qint64 i = 0; i < 3 * TrendRing::kBlockRows; ++i, t += 50)
        cut.append(t, phOnly);
    QVERIFY(cut.begin() >= TrendRing::kBlockRows);
    // The count of readings must go down again when a block is dropped. If it only grew, it would
    // still show one block's worth of temperatures here.
    QCOMPARE(cut.readings(1), qint64(0));
    QCOMPARE(cut.readings(0), cut.end() - cut.begin());
    QCOMPARE(cut.lastReading(cut.begin(), cut.end(), 1), qint64(-1));
}

void TstTrend::timesNeverGoBack()
{
    // The times given are 2000, 1000, 1500 and 3000; the ring keeps 2000, 2000, 2000 and 3000. A
    // time before the newest is raised to it, for gaps as for readings, so the times stay in order
    // for a search by time. The first row at or after 2001 is then row 3.
    TrendRing r(1, 100);
    const float v[1] = {7.0f};
    r.append(2000, v);
    r.append(1000, v); // the clock was set back
    r.appendGap(1500);
    r.append(3000, v);
    QCOMPARE(r.time(1), qint64(2000));
    QCOMPARE(r.time(2), qint64(2000));
    QCOMPARE(r.lowerBound(2001), qint64(3));
}

void TstTrend::decimation_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<qint64>("periodMs");
    QTest::addColumn<double>("gapChance");
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("spanMs"); // the last spanMs of the rows; 0: all of them
    QTest::addColumn<int>("course");    // Course: wandering, every reading above or below

    QTest::newRow("fewer rows than columns")
        << qint64(600) << qint64(100) << 0.0 << 800 << qint64(0) << int(Course::Wandering);
    QTest::newRow("10 min at 50 ms on 1000 px")
        << qint64(12000) << qint64(50) << 0.0 << 1000 << qint64(0) << int(Course::Wandering);
    QTest::newRow("hours on 700 px, some gaps")
        << qint64(200000) << qint64(50) << 0.001 << 700 << qint64(0) << int(Course::Wandering);
    QTest::newRow("a gap in every column")
        << qint64(60000) << qint64(50) << 0.1 << 500 << qint64(0) << int(Course::Wandering);
    // A window of 60000 ms at 50 ms a row holds 1200 rows for 900 columns, with far more rows
    // ahead of it that must not be drawn in.
    QTest::newRow("the last minute of many")
        << qint64(60000) << qint64(50) << 0.01 << 900 << qint64(60000) << int(Course::Wandering);
    // About 60 rows on 1200 columns: most columns stay empty, and none of them may count as a gap.
    QTest::newRow("1 s polling, 1 min span")
        << qint64(3000) << qint64(1000) << 0.05 << 1200 << qint64(60000) << int(Course::Wandering);
    QTest::newRow("every other query lost")
        << qint64(20000) << qint64(50) << 0.5 << 300 << qint64(0) << int(Course::Wandering);
    QTest::newRow("rising steadily, 10 min on 500 px, a few gaps")
        << qint64(12000) << qint64(50) << 0.002 << 500 << qint64(0) << int(Course::Rising);
    // Without gaps: between two gaps a column's extremes are a stroke at one time, either way.
    QTest::newRow("falling steadily, 10 min on 500 px")
        << qint64(12000) << qint64(50) << 0.0 << 500 << qint64(0) << int(Course::Falling);
}

void TstTrend::decimation()
{
    QFETCH(qint64, rows);
    QFETCH(qint64, periodMs);
    QFETCH(double, gapChance);
    QFETCH(int, width);
    QFETCH(qint64, spanMs);
    QFETCH(int, course);
    // The capacity equals the row count, so no row has to be dropped. A fifth of the temperatures
    // is missing without a gap row, which must not break the line.
    const Filled f = fill(rows, periodMs, gapChance, 0.2, rows, Course(course));
    const TrendRing &r = *f.ring;
    // The end of the span is exclusive, so one more millisecond takes in the last row.
    const qint64 toMs = f.lastMs + 1;
    const qint64 fromMs = spanMs ? toMs - spanMs : kStartMs;
    // Columns of a grid fixed to the epoch, at most a pixel wide each.
    const qint64 columnMs = TrendDecimation::columnMs(fromMs, toMs, width);
    // The columns must cover the whole span, yet be hardly wider than needed. For 599951 ms on
    // 1000 px a column has to be at least 600 ms and at most 630. The added width leaves room for
    // rounding each column up to a whole millisecond.
    QVERIFY(columnMs * width >= toMs - fromMs);
    QVERIFY(columnMs * width < (toMs - fromMs) * 1.05 + width);
    const auto columnOf = [&](double t) { return qint64(std::floor(t / double(columnMs))); };
    // The span is widened to whole columns, as the first and last are judged on all their rows.
    // With columns of 600 ms, a span from 1000 to 2000 becomes 600 to 2400.
    const qint64 gridFrom = columnOf(double(fromMs)) * columnMs;
    const qint64 gridTo = (columnOf(double(toMs - 1)) + 1) * columnMs;

    for (int column = 0; column < 2; ++column) {
        const QList<QPointF> points = TrendDecimation::decimate(r, column, fromMs, toMs, width);

        // Every pixel column's lowest and highest reading is drawn in it, and nothing else
        // than its readings is.
        struct Range {
            double min = std::numeric_limits<double>::infinity();
            double max = -std::numeric_limits<double>::infinity();
        };
        // want is worked out from the ring's rows and got from the points drawn, both keyed by the
        // number of the column since the epoch.
        std::map<qint64, Range> want, got;
        std::map<qint64, int> perColumn;
        for (qint64 row = r.lowerBound(gridFrom); row < r.lowerBound(gridTo); ++row) {
            const float v = r.value(row, column);
            if (std::isnan(v))
                continue;
            Range &c = want[columnOf(double(r.time(row)))];
            c.min = qMin(c.min, double(v));
            c.max = qMax(c.max, double(v));
        }
        for (const QPointF &p : points) {
            // Points outside the grid are left out here, as are the breaks, which have NaN for y
            // and so no place in a range.
            if (p.x() < double(gridFrom) || p.x() >= double(gridTo) || std::isnan(p.y()))
                continue;
            const qint64 c = columnOf(p.x());
            ++perColumn[c];
            got[c].min = qMin(got[c].min, p.y());
            got[c].max = qMax(got[c].max, p.y());
        }
        // Equal sizes, with each wanted column found below, mean that no column is drawn in which
        // there is no reading.
        QCOMPARE(got.size(), want.size());
        for (const auto &[c, range] : want) {
            // This has to come before got[c], which would insert an empty range for a missing
            // column and hide the reason for the failure.
            QVERIFY2(got.count(c), qPrintable(QStringLiteral("column %1 not drawn").arg(c)));
            QCOMPARE(got[c].min, range.min);
            QCOMPARE(got[c].max, range.max);
            QVERIFY(perColumn[c] <= TrendDecimation::kMaxPointsPerColumn);
        }

        // A reading alone between breaks is drawn as a dot: every stretch has two points.
        qsizetype run = 0;
        // Counts the points since the last break. A break at the very start, or two in a row,
        // leaves the count at 0 and fails as well.
        for (const QPointF &p : points) {
            if (!std::isnan(p.y())) {
                ++run;
                continue;
            }
            QVERIFY(run >= 2);
            run = 0;
        }
        QVERIFY(run == 0 || run >= 2);

        // A rising reading is drawn rising, a falling one falling: within a column its lowest
        // comes before its highest, or its highest before its lowest.
        const double sign = Course(course) == Course::Falling ? -1.0 : 1.0;
        // It is kept across columns and breaks, so the order holds along the whole line and not
        // just inside a column. Equal neighbours pass, since a lone reading is drawn twice.
        double previous = -std::numeric_limits<double>::infinity();
        for (const QPointF &p : points) {
            if (Course(course) == Course::Wandering || std::isnan(p.y()))
                continue;
            QVERIFY2(sign * p.y() >= previous, qPrintable(QStringLiteral("%1 after %2 at %3")
                                                              .arg(p.y())
                                                              .arg(sign * previous)
                                                              .arg(p.x(), 0, 'f', 0)));
            previous = sign * p.y();
        }

        // Gaps stay gaps: no line crosses the time of a gap row, and the line breaks only at
        // one.
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const QPointF &p = points[i], &q = points[i + 1];
            // This takes in the breaks too: they carry a time of their own, and it must fit
            // between their neighbours.
            QVERIFY(p.x() <= q.x());
            if (std::isnan(p.y())) {
                // The first row at or after the break's time must be a gap row. Missing
                // temperatures alone would fail here.
                QVERIFY(r.isGap(r.lowerBound(qint64(p.x()))));
                continue;
            }
            if (std::isnan(q.y()))
                continue;
            // The range holds the rows strictly between the two points. With rows every 50 ms and
            // points at 1000 and 1100, it starts at the row of 1050 and ends before that of 1100,
            // leaving one row to look at.
            const qint64 from = r.lowerBound(qint64(std::floor(p.x())) + 1);
            const qint64 to = r.lowerBound(qint64(std::ceil(q.x())));
            QVERIFY2(r.firstGap(from, to) < 0,
                     qPrintable(QStringLiteral("a line across the gap between %1 and %2")
                                    .arg(p.x(), 0, 'f', 0)
                                    .arg(q.x(), 0, 'f', 0)));
        }
    }
}

void TstTrend::keptColumnsAgreeWithAFreshDecimation_data()
{
    QTest::addColumn<qint64>("spanMs"); // 0: all the ring holds
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<double>("gapChance");
    QTest::newRow("following 10 min") << qint64(600000) << qint64(1000000) << 0.01;
    QTest::newRow("all, growing") << qint64(0) << qint64(1000000) << 0.01;
    QTest::newRow("all of a ring that drops its oldest") << qint64(0) << qint64(3 * 4096) << 0.05;
    QTest::newRow("following 1 min, many gaps") << qint64(60000) << qint64(1000000) << 0.3;
    // The span asks for 24000 rows and the ring is made for 12288, so once it has filled up, the
    // window starts before the oldest row kept.
    QTest::newRow("following 20 min of a ring that drops its oldest")
        << qint64(1200000) << qint64(3 * 4096) << 0.02;
}

void TstTrend::keptColumnsAgreeWithAFreshDecimation()
{
    QFETCH(qint64, spanMs);
    QFETCH(qint64, capacity);
    QFETCH(double, gapChance);
    TrendRing r(2, capacity);
    // One decimator lives through all the rounds and keeps what it worked out before, while the
    // static decimate starts afresh each time. Any difference means that something kept was out of
    // date.
    TrendDecimator kept;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(0, 1);
    // A batch brings 50 ms to 150 s of new rows, so sometimes the newest column just grows a
    // little and sometimes many columns are added at once.
    std::uniform_int_distribution<int> batch(1, 3000);
    qint64 t = kStartMs;
    // Exact equality is asked for, times of breaks included. Two NaN values would compare as
    // different, so breaks are matched by std::isnan on both sides.
    const auto same = [](const QList<QPointF> &a, const QList<QPointF> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].x() != b[i].x() ||
                (std::isnan(a[i].y()) ? !std::isnan(b[i].y()) : a[i].y() != b[i].y()))
                return false;
        return true;
    };
    // The same lists are handed in each round, so a call must replace what the last one left. One
    // list per column of the ring is expected.
    std::vector<QList<QPointF>> got;
    for (int round = 0; round < 40; ++round) {
        for (int n = batch(random); n > 0; --n, t += 50) {
            if (unit(random) < gapChance) {
                // The loop's own step still runs after continue, so a gap takes its 50 ms like a
                // reading.
                r.appendGap(t);
                continue;
            }
            const float v[2] = {float(7 + unit(random)), unit(random) < 0.3 ? kNaN : 25.0f};
            r.append(t, v);
        }
        const qint64 to = r.time(r.end() - 1) + 1;
        // With no span given, the window starts at the oldest row, so its start moves on whenever
        // the ring drops a block.
        const qint64 from = spanMs ? to - spanMs : r.time(r.begin());
        kept.decimate(r, from, to, 700, got);
        for (int column = 0; column < 2; ++column)
            QVERIFY2(
                same(got[std::size_t(column)], TrendDecimation::decimate(r, column, from, to, 700)),
                qPrintable(QStringLiteral("round %1, column %2").arg(round).arg(column)));
        // Paused: the same times again, with rows come since.
        if (round % 5 == 4) {
            // The window now ends 7 s before the newest row, so it steps back from the one just
            // drawn, and the next round jumps forward again. Where no span is given, an hour is
            // used. What is kept must survive both moves.
            const qint64 pausedTo = to - 7000;
            kept.decimate(r, pausedTo - (spanMs ? spanMs : 3600000), pausedTo, 700, got);
            QVERIFY(same(got[0], TrendDecimation::decimate(
                                     r, 0, pausedTo - (spanMs ? spanMs : 3600000), pausedTo, 700)));
        }
    }
}

void TstTrend::statistics_data()
{
    QTest::addColumn<QList<float>>("values"); // one a second; NaN a gap
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("deviation");
    QTest::addColumn<double>("drift"); // per minute; NaN for none

    // 121 readings, one a second, go from 4.0 to 5.0 in 120 s, which is 0.5 a minute. Their
    // deviation is sqrt((121 * 121 - 1) / 12) / 120 = 0.29107, dividing by the count and not by
    // one less.
    QList<float> ramp;
    for (int i = 0; i <= 120; ++i)
        ramp << float(4.0 + 0.5 * i / 60.0);
    QTest::newRow("rising 0.5 a minute") << ramp << 5.0 << 4.0 << 5.0 << 4.5 << 0.29107 << 0.5;
    // A drift of 0 is an answer, unlike the missing drift of a single reading below.
    QTest::newRow("settled") << QList<float>(100, 7.0f) << 7.0 << 7.0 << 7.0 << 7.0 << 0.0 << 0.0;
    // The gap takes up its second, so the readings are 2 s apart: 2 units in 2 s is 60 a minute.
    // The deviation of 6 and 8 is 1 around the mean of 7.
    QTest::newRow("two readings and a gap")
        << QList<float>{6.0f, kNaN, 8.0f} << 8.0 << 6.0 << 8.0 << 7.0 << 1.0 << 60.0;
    // One point has no slope, so the drift must be absent rather than 0.
    QTest::newRow("one reading") << QList<float>{9.18f} << 9.18 << 9.18 << 9.18 << 9.18 << 0.0
                                 << double(kNaN);
}

void TstTrend::statistics()
{
    QFETCH(QList<float>, values);
    QFETCH(double, current);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, mean);
    QFETCH(double, deviation);
    QFETCH(double, drift);
    TrendRing r(1, 1000);
    for (int i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            r.appendGap(kStartMs + i * 1000);
        else
            r.append(kStartMs + i * 1000, &values[i]);
    }
    // The end is exclusive and one second past the last value, so that value is still inside.
    const auto s = trendStats(r, 0, kStartMs, kStartMs + values.size() * 1000);
    // This stops the test when there are no statistics; the lines below read through the optional.
    QVERIFY(s);
    // The readings are floats and the expected values doubles, so 9.18 differs by a few
    // ten-millionths and exact equality would fail.
    QVERIFY(qAbs(s->current - current) < 1e-5);
    QVERIFY(qAbs(s->min - min) < 1e-5);
    QVERIFY(qAbs(s->max - max) < 1e-5);
    QVERIFY(qAbs(s->mean - mean) < 1e-5);
    QVERIFY2(qAbs(s->standardDeviation - deviation) < 1e-4,
             qPrintable(QString::number(s->standardDeviation)));
    // An expected NaN stands for no drift at all, so having one or not is compared before its
    // value.
    QCOMPARE(s->driftPerMinute.has_value(), !std::isnan(drift));
    if (s->driftPerMinute)
        QVERIFY2(qAbs(*s->driftPerMinute - drift) < 1e-4,
                 qPrintable(QString::number(*s->driftPerMinute)));
    // Nothing shown, nothing to say.
    QVERIFY(!trendStats(r, 0, kStartMs - 5000, kStartMs));
}

void TstTrend::recorder_data()
{
    QTest::addColumn<QList<TransactionResult>>("results");
    // The rings' rows as rowsOf writes them; empty when the sensor has no ring.
    QTest::addColumn<QString>("sensor1");
    QTest::addColumn<QString>("sensor7");
    QTest::addColumn<QList<quint8>>("addresses"); // in the order they first answered

    // In the rows expected below, 700 shows as 7 and 2500 as 25. The first argument picks the
    // quantity: 0 is pH and 1 temperature, while the 2 used in elsewhere has no column in the
    // trend.
    const Readings both{Measurement::slotReading(0, 700, 0), Measurement::slotReading(1, 2500, 2)};
    const Readings phOnly{Measurement::slotReading(0, 650, 0)};
    const Readings elsewhere{Measurement::slotReading(2, 25, 4)};
    using V = VerdictKind;
    QTest::newRow("sound replies")
        << QList<TransactionResult>{resultOf(1, V::Sound, both, 10, 0),
                                    resultOf(1, V::Sound, phOnly, 60, 50)}
        << "7 25, 6.5 -"
        << "" << QList<quint8>{1};
    // Failed exchanges are not merged: each adds a gap row of its own.
    QTest::newRow("no reply, then a corrupt one: two gaps")
        << QList<TransactionResult>{resultOf(1, V::Sound, both, 10, 0),
                                    resultOf(1, V::NoReply, {}, 0, 50),
                                    resultOf(1, V::Crc, {}, 110, 100),
                                    resultOf(1, V::Sound, phOnly, 160, 150)}
        << "7 25, |, |, 6.5 -"
        << "" << QList<quint8>{1};
    QTest::newRow("an exception is no reading")
        << QList<TransactionResult>{resultOf(1, V::Sound, both, 10, 0),
                                    resultOf(1, V::Exception, {}, 60, 50)}
        << "7 25, |"
        << "" << QList<quint8>{1};
    // Address 7 answers first and so leads the list. Its missing reply leaves a gap in its own
    // ring and none in that of address 1.
    QTest::newRow("sensors keyed by address")
        << QList<TransactionResult>{resultOf(7, V::Sound, phOnly, 10, 0),
                                    resultOf(1, V::Sound, both, 60, 50),
                                    resultOf(7, V::NoReply, {}, 0, 100),
                                    resultOf(1, V::Sound, both, 160, 150)}
        << "7 25, 7 25"
        << "6.5 -, |" << QList<quint8>{7, 1};
    QTest::newRow("other replies and values elsewhere are no readings")
        << QList<TransactionResult>{resultOf(1, V::Sound, both, 10, 0, ReplyKind::ParameterRead),
                                    resultOf(1, V::Sound, elsewhere, 60, 50)}
        << ""
        << "" << QList<quint8>{};
    // Gaps are recorded only once a sensor has given a reading, so polling an address where
    // nothing answers adds no sensor.
    QTest::newRow("a sensor that never answered has no line")
        << QList<TransactionResult>{resultOf(7, V::NoReply, {}, 0, 0),
                                    resultOf(7, V::Crc, {}, 60, 50)}
        << ""
        << "" << QList<quint8>{};
}

void TstTrend::recorder()
{
    QFETCH(QList<TransactionResult>, results);
    QFETCH(QString, sensor1);
    QFETCH(QString, sensor7);
    QFETCH(QList<quint8>, addresses);
    TrendRecorder recorder;
    for (const TransactionResult &r : results)
        recorder.take(r);
    // No line was set on the recorder, so its sensors are found under a default SensorLine. The
    // ring is null for a sensor that never gave a reading.
    const TrendRing *one = recorder.ring(SensorId{{}, 1});
    const TrendRing *seven = recorder.ring(SensorId{{}, 7});
    // A missing ring is compared as a null QString, which equals the empty text in the table.
    QCOMPARE(one ? rowsOf(*one) : QString(), sensor1);
    QCOMPARE(seven ? rowsOf(*seven) : QString(), sensor7);
    QList<quint8> answered;
    for (const SensorId &s : recorder.sensors())
        answered << s.address;
    QCOMPARE(answered, addresses);
}

void TstTrend::sensorsKeyedByTheirLine()
{
    // Address 1 on COM4 at 9600, on COM5 at 9600 and on COM4 at 19200: three sensors.
    TrendRecorder recorder;
    SensorLine line{4, 9600};
    // The lambda refers to the variable itself, so assigning to line below changes what the
    // recorder is told the next time it asks.
    recorder.setLine([&line] { return line; });
    const Readings ph{Measurement::slotReading(0, 700, 0)};
    const qint16 m = ReplyKind::Measurement;
    // The last line repeats the first, so the fourth reading must join the first sensor's ring
    // instead of making a fourth sensor.
    const SensorLine lines[] = {{4, 9600}, {5, 9600}, {4, 19200}, {4, 9600}};
    qint64 t = 0;
    for (const SensorLine &l : lines) {
        line = l;
        // The request is taken while line is still the right one. The recorder has to remember it
        // from here, since by the time of the reply it would be told another.
        recorder.take(tx(1, m, t));
        // The reply comes after the port went on: it belongs to the request's line.
        line = SensorLine{9, 4800};
        recorder.take(resultOf(1, VerdictKind::Sound, ph, t + 10, t));
        t += 50;
    }
    const QList<SensorId> sensors{SensorId{{4, 9600}, 1}, SensorId{{5, 9600}, 1},
                                  SensorId{{4, 19200}, 1}};
    // Order is that of the first answer, and the repeated line adds nothing.
    QCOMPARE(recorder.sensors(), sensors);
    QCOMPARE(rowsOf(*recorder.ring(sensors[0])), QStringLiteral("7 -, 7 -"));
    QCOMPARE(rowsOf(*recorder.ring(sensors[1])), QStringLiteral("7 -"));
    // A recorder that asked for the line when the reply came would have put all four readings
    // here.
    QCOMPARE(recorder.ring(SensorId{{9, 4800}, 1}), nullptr);
}

namespace {

// "0 1000 | 5000": points at those times (ms) with a reading, | a break.
QList<QPointF> pointsOf(const QString &text)
{
    QList<QPointF> points;
    for (const QString &t : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        points << (t == QLatin1String("|") ? QPointF(0, std::nan("")) : QPointF(t.toDouble(), 7.0));
    return points;
}

// Times of breaks are left out. QString::number writes six significant digits, so times must stay
// below 1000000 or they would turn into the form 1e+06.
QString textOf(const QList<QPointF> &points)
{
    QStringList out;
    for (const QPointF &p : points)
        out << (std::isnan(p.y()) ? QStringLiteral("|") : QString::number(p.x()));
    return out.join(QLatin1Char(' '));
}

} // namespace

void TstTrend::longGapsBreakTheLine_data()
{
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("drawn");
    // A few pixels' time: shorter gaps never break.
    QTest::newRow("polled evenly") << "0 1000 2000 3000"
                                   << "0 1000 2000 3000";
    // The gap of 70 s stands beside gaps of 1 s and breaks the line, without a time for the break
    // being asked for.
    QTest::newRow("polling stopped for 70 s and started again")
        << "0 1000 2000 72000 73000 74000"
        << "0 1000 2000 | 72000 73000 74000";
    // The first 40 s stay joined, because the only gap beside them is longer still. The 60 s after
    // them have gaps of 1 s on their other side and break.
    QTest::newRow("two single reads, then polling a minute later")
        << "0 40000 100000 101000 102000"
        << "0 40000 | 100000 101000 102000";
    // The reading cut off from the rest is written twice, since a stretch of one point would draw
    // no line.
    QTest::newRow("a single read long before polling: a dot") << "0 70000 71000 72000"
                                                              << "0 0 | 70000 71000 72000";
    QTest::newRow("a single read between two polls: a dot")
        << "0 1000 2000 60000 120000 121000"
        << "0 1000 2000 | 60000 60000 | 120000 121000";
    QTest::newRow("a slower period, evenly") << "0 10000 20000 30000"
                                             << "0 10000 20000 30000";
    // The gap of 200 is four times its neighbours but below the 500 ms passed by the test.
    QTest::newRow("a gap of a few pixels only") << "0 50 100 300 350"
                                                << "0 50 100 300 350";
    // Breaks already there are neither removed nor doubled, and the lone point after the last one
    // is not repeated.
    QTest::newRow("the breaks there are stay") << "0 1000 | 5000 6000 | 70000"
                                               << "0 1000 | 5000 6000 | 70000";
}

void TstTrend::longGapsBreakTheLine()
{
    QFETCH(QString, points);
    QFETCH(QString, drawn);
    QList<QPointF> p = pointsOf(points);
    // 500 ms is the shortest gap that may break, and the list is changed in place.
    TrendGaps::breakLongGaps(p, 500);
    QCOMPARE(textOf(p), drawn);
}

void TstTrend::roundValueTicks_data()
{
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("decimals");
    // At most six ticks.
    QTest::newRow("the narrowest pH range") << 0.1 << 0.02 << 2;
    // A step of 0.02 would go 6.5 times into 0.13, more than the 6 allowed, so the next round step
    // is 0.05.
    QTest::newRow("a little more") << 0.13 << 0.05 << 2;
    QTest::newRow("a pH unit") << 1.0 << 0.2 << 1;
    QTest::newRow("a settled temperature") << 0.5 << 0.1 << 1;
    // Exactly 6 steps are still allowed, so the step does not go up to 2.
    QTest::newRow("six units exactly") << 6.0 << 1.0 << 0;
    QTest::newRow("thirty degrees") << 30.0 << 5.0 << 0;
    QTest::newRow("thousandths") << 0.02 << 0.005 << 3;
}

void TstTrend::roundValueTicks()
{
    QFETCH(double, range);
    QFETCH(double, step);
    QFETCH(int, decimals);
    // Steps such as 0.02 have no exact binary form and may differ in the last digits depending on
    // how they are worked out, so they are compared relatively.
    QVERIFY(qFuzzyCompare(TrendTicks::valueStep(range, 6), step));
    QCOMPARE(TrendTicks::decimalsOf(TrendTicks::valueStep(range, 6)), decimals);
}

void TstTrend::roundTimeTicks_data()
{
    QTest::addColumn<QString>("from"); // local time, ISO 8601 without a zone
    QTest::addColumn<qint64>("rangeMs");
    QTest::addColumn<int>("utcOffsetS");
    QTest::addColumn<QStringList>("ticks"); // as labelled
    // Both ends count: six steps of 10 s from a start on a whole step give seven ticks.
    QTest::newRow("a minute from a whole step: a tick at each end")
        << "2026-12-31T12:37:40.000" << qint64(60'000) << 0
        << QStringList{"12:37:40", "12:37:50", "12:38:00", "12:38:10",
                       "12:38:20", "12:38:30", "12:38:40"};
    QTest::newRow("a minute: every 10 s, on the 10 s")
        << "2026-12-31T12:37:45.300" << qint64(60'000) << 0
        << QStringList{"12:37:50", "12:38:00", "12:38:10", "12:38:20", "12:38:30", "12:38:40"};
    // Ten minutes over 6 is 100 s, which goes up to the next round step of 2 min. The labels drop
    // the seconds, as no tick needs them.
    QTest::newRow("ten minutes: every 2 min, on the even minute, a zone ahead of UTC")
        << "2026-12-31T12:37:45.300" << qint64(600'000) << 3600
        << QStringList{"12:38", "12:40", "12:42", "12:44", "12:46"};
    QTest::newRow("an hour: every 10 min, a zone half an hour behind")
        << "2026-12-31T12:37:45.300" << qint64(3'600'000) << -12600
        << QStringList{"12:40", "12:50", "13:00", "13:10", "13:20", "13:30"};
    QTest::newRow("eight hours: every 2 h, on the even hour")
        << "2026-12-31T07:15:00.000" << qint64(8 * 3'600'000) << 0
        << QStringList{"08:00", "10:00", "12:00", "14:00"};
    // 48 h over 6 is 8 h, and the step goes up to 12. The same hour comes twice in this range, so
    // the labels need the date to differ.
    QTest::newRow("two days: every 12 h, on midnight and noon, with the date")
        << "2026-12-30T07:15:00.000" << qint64(48 * 3'600'000) << 0
        << QStringList{"12-30 12:00", "12-31 00:00", "12-31 12:00", "01-01 00:00"};
}

void TstTrend::roundTimeTicks()
{
    QFETCH(QString, from);
    QFETCH(qint64, rangeMs);
    QFETCH(int, utcOffsetS);
    QFETCH(QStringList, ticks);
    // The local time given, as UTC moved by the zone's offset.
    const QDateTime local = QDateTime::fromString(from, Qt::ISODateWithMs);
    const qint64 offsetMs = qint64(utcOffsetS) * 1000;
    // Just the date and clock time are taken over, so the zone of the machine running the test
    // does not enter. At an offset of 3600 s, 12:37:45.300 local becomes 11:37:45.300 UTC.
    const qint64 fromMs =
        QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch() - offsetMs;
    const qint64 step = TrendTicks::timeStep(rangeMs, 6);
    // The format depends on the range as well as the step: seconds for short steps, the date once
    // the range spans days.
    const QString format = TrendTicks::timeFormat(step, rangeMs);
    QStringList shown;
    // The ticks are true times since the epoch. Adding the offset and formatting as UTC writes
    // them in the local time of the case.
    for (qint64 t : TrendTicks::timeTicks(fromMs, fromMs + rangeMs, step, offsetMs))
        shown << QDateTime::fromMSecsSinceEpoch(t + offsetMs, Qt::UTC).toString(format);
    QCOMPARE(shown, ticks);
}

// The tests need no window, so a main without a GUI application is enough. The moc output is
// included after it because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_GUILESS_MAIN(TstTrend)
#include "tst_trend.moc"
