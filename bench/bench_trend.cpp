// The trend's bounds: 24 hours of replies at 50 ms (1.73 million rows of pH and temperature)
// fed through the recorder, then the memory its ring takes and the time the trend window
// needs to draw them all, against a window that holds and shows 10 minutes. Once more with
// one query in a thousand lost, which breaks the line in most pixel columns of a day.
//   bench_trend [--hours 24] [--period 50] [--redraws 40]
// A redraw is what the window's timer runs while polling goes on: the replies of a quarter of
// a second come in, then decimation, handing the points to the chart's line series, axes and
// statistics. Painting the chart, and a decimation from scratch (the first drawing of a span),
// are timed besides.
#include "app/trend/trendwindow.h"
#include "benchstats.h"
#include "features/trend/trenddecimation.h"
#include "features/trend/trendrecorder.h"
#include "modbus/transactionstate.h"

#include <QApplication>
#include <QChart>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QXYSeries>

#include <cmath>
#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

// Resident memory of the process.
double rssBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// Replies as polling brings them: pH slowly settling with noise, temperature, and a share of
// queries without a reply.
class Feeder {
public:
    Feeder(TrendRecorder &recorder, qint64 startMs, qint64 periodMs, double lost)
        : m_recorder(recorder), m_ms(startMs), m_periodMs(periodMs), m_lost(lost)
    {
        m_query.cmdType = ReplyKind::Measurement;
        m_query.request[0] = 1;
        m_query.request[1] = 3;
        m_query.outcome = TransactionResult::Outcome::NoReply;
        m_reply = m_query;
        m_reply.outcome = TransactionResult::Outcome::Sound;
        m_reply.reply.direction = Exchange::Direction::Rx;
        m_reply.reply.verdict = Verdict{VerdictKind::Sound, 0};
    }

    // Feeds n queries; returns the microseconds the recorder took each with its reply.
    double feed(qint64 n)
    {
        double spent = 0;
        for (qint64 k = 0; k < n; ++k, ++m_i, m_ms += m_periodMs) {
            m_query.writtenWallMs = m_ms;
            m_reply.writtenWallMs = m_ms;
            m_reply.reply.wallMs = m_ms + 11;
            const double ph = 7.0 + 0.5 * std::exp(-double(m_i) / 20000.0) + m_noise(m_random);
            const double temperature =
                25.0 + 0.5 * std::sin(double(m_i) / 30000.0) + m_noise(m_random);
            m_reply.reply.readings = {
                Reading{Reading::Quantity::Ph, std::llround(ph * 100), 2, 0},
                Reading{Reading::Quantity::Temperature, std::llround(temperature * 100), 2, 2}};
            const bool answered = m_unit(m_random) >= m_lost;
            const auto start = bench::Clock::now();
            m_recorder.take(answered ? m_reply : m_query);
            spent += bench::microsSince(start, bench::Clock::now());
        }
        return n ? spent / double(n) : 0;
    }

private:
    TrendRecorder &m_recorder;
    qint64 m_ms;
    qint64 m_periodMs;
    double m_lost;
    qint64 m_i = 0;
    std::mt19937 m_random{1};
    std::normal_distribution<double> m_noise{0, 0.01};
    std::uniform_real_distribution<double> m_unit{0, 1};
    TransactionResult m_query; // a query that got no reply
    TransactionResult m_reply; // and one answered
};

struct Timed {
    double redrawUs = 0;
    double paintUs = 0;
    double freshUs = 0; // a decimation of both lines from scratch
    qsizetype points = 0;
};

Timed timeRedraws(TrendWindow &window, const TrendRecorder &recorder, Feeder &feeder,
                  qint64 perRedraw, int redraws)
{
    std::vector<double> redraw, paint, fresh;
    for (int i = 0; i < redraws; ++i) {
        feeder.feed(perRedraw);
        auto start = bench::Clock::now();
        window.redraw();
        redraw.push_back(bench::microsSince(start, bench::Clock::now()));
        start = bench::Clock::now();
        (void)window.grab();
        paint.push_back(bench::microsSince(start, bench::Clock::now()));
        const auto [from, to] = window.shownRange();
        std::vector<QList<QPointF>> points;
        TrendDecimator scratch;
        start = bench::Clock::now();
        scratch.decimate(*recorder.ring(SensorId{{}, 1}), from, to,
                         int(window.chart()->plotArea().width()), points);
        fresh.push_back(bench::microsSince(start, bench::Clock::now()));
    }
    Timed t{bench::median(redraw), bench::median(paint), bench::median(fresh), 0};
    for (QAbstractSeries *s : window.chart()->series())
        t.points += qobject_cast<QXYSeries *>(s)->count();
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"hours", "hours of replies in the long trend", "h", "24"},
                       {"period", "polling period", "ms", "50"},
                       {"redraws", "redraws timed of each window", "n", "40"}});
    parser.process(app);
    const qint64 period = parser.value("period").toLongLong();
    const qint64 longRows = qint64(parser.value("hours").toDouble() * 3600 * 1000) / period;
    const qint64 shortRows = 10 * 60 * 1000 / period;
    const int redraws = parser.value("redraws").toInt();
    const qint64 perRedraw = qMax<qint64>(1, TrendWindow::kRedrawMs / period);
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();

    TrendRecorder shortTrend, longTrend, lossyTrend;
    Feeder shortFeed(shortTrend, nowMs - shortRows * period, period, 0);
    Feeder longFeed(longTrend, nowMs - longRows * period, period, 0);
    Feeder lossyFeed(lossyTrend, nowMs - longRows * period, period, 0.001);
    shortFeed.feed(shortRows);
    const double rssBefore = rssBytes();
    const double recordUs = longFeed.feed(longRows);
    const double rssGrowth = rssBytes() - rssBefore;
    lossyFeed.feed(longRows);

    TrendWindow tenMinutes(shortTrend);
    TrendWindow wholeDay(longTrend);
    TrendWindow lossyDay(lossyTrend);
    tenMinutes.setSpan(TrendWindow::TenMinutes);
    wholeDay.setSpan(TrendWindow::All);
    lossyDay.setSpan(TrendWindow::All);
    for (TrendWindow *w : {&tenMinutes, &wholeDay, &lossyDay}) {
        w->resize(1000, 560);
        w->show();
    }
    QCoreApplication::processEvents();

    const Timed base = timeRedraws(tenMinutes, shortTrend, shortFeed, perRedraw, redraws);
    const Timed day = timeRedraws(wholeDay, longTrend, longFeed, perRedraw, redraws);
    const Timed lossy = timeRedraws(lossyDay, lossyTrend, lossyFeed, perRedraw, redraws);
    const double ringBytes = double(longTrend.ring(SensorId{{}, 1})->bytes());

    bench::figure("rows_long", double(longTrend.ring(SensorId{{}, 1})->end() -
                                      longTrend.ring(SensorId{{}, 1})->begin()));
    bench::figure("ring_bytes", ringBytes);
    bench::figure("ring_mb", ringBytes / 1e6);
    bench::figure("rss_growth_mb", rssGrowth / 1e6);
    bench::figure("record_us_per_reply", recordUs);
    bench::figure("plot_width_px", wholeDay.chart()->plotArea().width());
    bench::figure("redraw_10min_us", base.redrawUs);
    bench::figure("redraw_24h_all_us", day.redrawUs);
    bench::figure("redraw_24h_lossy_us", lossy.redrawUs);
    bench::figure("fresh_decimation_10min_us", base.freshUs);
    bench::figure("fresh_decimation_24h_all_us", day.freshUs);
    bench::figure("fresh_decimation_24h_lossy_us", lossy.freshUs);
    bench::figure("paint_10min_us", base.paintUs);
    bench::figure("paint_24h_all_us", day.paintUs);
    bench::figure("points_10min", double(base.points));
    bench::figure("points_24h_all", double(day.points));
    bench::figure("points_24h_lossy", double(lossy.points));
    const double ratio = base.redrawUs > 0 ? day.redrawUs / base.redrawUs : 0;
    std::printf("# goals: 24 h redraw within 1.5 x of 10 min: %.2f x, %s; ring under 64 MB: "
                "%.1f MB, %s\n",
                ratio, ratio <= 1.5 ? "met" : "NOT MET", ringBytes / 1e6,
                ringBytes < 64e6 ? "met" : "NOT MET");
    return 0;
}
