// The trend window and the data log's menu entry, offscreen: what the chart draws (gaps as
// gaps, axes that keep a minimum range), spans, pause and zoom, the statistics under the chart,
// the files it saves; and the whole window polling the simulator with the trend open and the
// log on.
#include "app/form/mainwindow.h"
#include "app/messageseam.h"
#include "app/stream/datalogaction.h"
#include "app/trend/trendwindow.h"
#include "features/form/windowtexts.h"
#include "features/trend/trendrecorder.h"
#include "fixtures/results.h"
#include "fixtures/simprocess.h"
#include "modbus/transactionstate.h"

#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLegend>
#include <QLineSeries>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

constexpr qint64 kT0 = 1'800'000'000'000;

// A query and its end: with NaN no reply, else a sound one with pH and temperature.
void feed(TrendRecorder &r, qint64 ms, double ph, double temperature = 25.0, quint8 address = 1)
{
    if (std::isnan(ph))
        return r.take(resultOf(address, VerdictKind::NoReply, {}, 0, ms));
    r.take(
        resultOf(address, VerdictKind::Sound,
                 {Reading{Reading::Quantity::Ph, std::llround(ph * 100), 2, 0},
                  Reading{Reading::Quantity::Temperature, std::llround(temperature * 100), 2, 2}},
                 ms + 10, ms));
}

QLineSeries *seriesNamed(QChart *chart, const QString &prefix)
{
    for (QAbstractSeries *s : chart->series())
        if (s->name().startsWith(prefix))
            return qobject_cast<QLineSeries *>(s);
    return nullptr;
}

QValueAxis *valueAxis(QChart *chart, Qt::Alignment side)
{
    for (QAbstractAxis *a : chart->axes(Qt::Vertical))
        if (a->alignment() == side)
            return qobject_cast<QValueAxis *>(a);
    return nullptr;
}

// Whether any pixel of the plot area's column at time t has the series' colour.
bool drawnAt(TrendWindow &w, QLineSeries *series, qint64 t)
{
    auto *view = w.findChild<QChartView *>(QStringLiteral("chtTrend"));
    const QImage image = view->grab().toImage();
    const QRectF plot = w.chart()->plotArea();
    const double x = w.chart()->mapToPosition(QPointF(double(t), 0), series).x();
    const QColor want = series->pen().color();
    for (double y = plot.top() + 1; y < plot.bottom() - 1; y += 1) {
        const QPoint at = view->mapFromScene(w.chart()->mapToScene(QPointF(x, y)));
        const QColor c = image.pixelColor(at);
        if (qAbs(c.red() - want.red()) + qAbs(c.green() - want.green()) +
                qAbs(c.blue() - want.blue()) <
            60)
            return true;
    }
    return false;
}

QString cell(TrendWindow &w, int row, int column)
{
    auto *table = w.findChild<QTableWidget *>(QStringLiteral("lstStats"));
    return table && table->item(row, column) ? table->item(row, column)->text() : QString();
}

// Answers the program's questions: a file question with path, and records every box.
struct Answers {
    QString path;
    QList<Seam::Asked> asked;
    Answers()
    {
        Seam::setHandler([this](QWidget *, const Seam::Asked &a) {
            asked << a;
            return Seam::Answer{false, path};
        });
    }
    ~Answers() { Seam::setHandler({}); }
    QStringList messages() const
    {
        QStringList texts;
        for (const Seam::Asked &a : asked)
            if (a.kind == Seam::Asked::Kind::Message)
                texts << a.message.text;
        return texts;
    }
};

} // namespace

class TstTrendWindow : public QObject {
    Q_OBJECT
private slots:
    void chartBreaksAtGapsAndNamesSeveralSensors();
    void noLineAcrossAStretchWithoutQueries();
    void axesTickAtRoundValues();
    void staleCurrentIsMarked();
    void autoscale_data();
    void autoscale();
    void spanPauseAndZoom();
    void statistics();
    void savesImageAndCsv();
    void pollingTheSimulatorWithTrendAndLog();
};

void TstTrendWindow::chartBreaksAtGapsAndNamesSeveralSensors()
{
    TrendRecorder recorder;
    // 10 s of readings, 10 s of queries without a reply, 10 s of readings.
    for (int s = 0; s < 30; ++s)
        feed(recorder, kT0 + s * 1000, s >= 10 && s < 20 ? NAN : 7.00 + 0.01 * (s % 3));
    TrendWindow w(recorder);
    w.resize(900, 560);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setSpan(TrendWindow::OneMinute);
    QLineSeries *ph = seriesNamed(w.chart(), QStringLiteral("pH"));
    QVERIFY(ph);
    const QList<QPointF> points = ph->points();
    QVERIFY(std::any_of(points.begin(), points.end(), [](QPointF p) { return std::isnan(p.y()); }));
    // Drawn on both sides of the lost stretch, not across it.
    QVERIFY(drawnAt(w, ph, kT0 + 5 * 1000));
    QVERIFY(drawnAt(w, ph, kT0 + 25 * 1000));
    QVERIFY(!drawnAt(w, ph, kT0 + 15 * 1000));
    // One sensor: the coloured axes tell the lines apart.
    QVERIFY(!w.chart()->legend()->isVisible());

    feed(recorder, kT0 + 30 * 1000, 6.5, 24.0, 7);
    w.redraw();
    QVERIFY(w.chart()->legend()->isVisible());
    QVERIFY(seriesNamed(w.chart(), QStringLiteral("pH（地址 7）")));
    QVERIFY(seriesNamed(w.chart(), QStringLiteral("温度（地址 7）")));
}

void TstTrendWindow::noLineAcrossAStretchWithoutQueries()
{
    // Polled for 10 s, then no query at all for 70 s (polling stopped), then polled again.
    TrendRecorder recorder;
    for (int s = 0; s < 90; ++s)
        if (s < 10 || s >= 80)
            feed(recorder, kT0 + s * 1000, 7.00 + 0.01 * (s % 3));
    TrendWindow w(recorder);
    w.resize(900, 560);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setSpan(TrendWindow::TenMinutes);
    QLineSeries *ph = seriesNamed(w.chart(), QStringLiteral("pH"));
    QVERIFY(ph);
    QVERIFY(drawnAt(w, ph, kT0 + 5 * 1000));
    QVERIFY(drawnAt(w, ph, kT0 + 85 * 1000));
    // The line breaks between the two stretches: no segment joins them.
    const QList<QPointF> points = ph->points();
    const auto last = std::find_if(points.begin(), points.end(),
                                   [](QPointF p) { return p.x() >= double(kT0 + 80 * 1000); });
    QVERIFY(last != points.begin() && last != points.end());
    QVERIFY(std::isnan((last - 1)->y()));
}

void TstTrendWindow::axesTickAtRoundValues()
{
    TrendRecorder recorder;
    for (int s = 0; s < 90; ++s)
        feed(recorder, kT0 + 7345 + s * 1000, 7.0 + 0.001 * (s % 7), 25.0 + 0.01 * s);
    TrendWindow w(recorder);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setSpan(TrendWindow::OneMinute);
    // The time: a label on every whole 10 s of the minute shown.
    auto *time = qobject_cast<QCategoryAxis *>(w.chart()->axes(Qt::Horizontal).first());
    QVERIFY(time);
    const QStringList labels = time->categoriesLabels();
    QCOMPARE(labels.size(), 6);
    for (const QString &label : labels) {
        const qint64 at = qint64(time->endValue(label));
        QCOMPARE(at % 10000, 0);
        QCOMPARE(label, QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("HH:mm:ss")));
    }
    // The values: ticks on whole steps of 1, 2 or 5, labelled with the digits they need.
    const QList<QAbstractAxis *> vertical = w.chart()->axes(Qt::Vertical);
    QCOMPARE(vertical.size(), 2);
    const struct {
        double interval;
        const char *format;
    } want[] = {{0.02, "%.2f"}, {0.2, "%.1f"}}; // pH over 0.1, temperature over 0.66 degC
    for (int i = 0; i < 2; ++i) {
        auto *axis = qobject_cast<QValueAxis *>(vertical[i]);
        QVERIFY(axis);
        QCOMPARE(axis->tickType(), QValueAxis::TicksDynamic);
        // On a whole step: the first tick is one.
        const double steps = axis->tickAnchor() / want[i].interval;
        QVERIFY2(qAbs(steps - std::round(steps)) < 1e-6, qPrintable(QString::number(steps)));
        QVERIFY(axis->tickAnchor() >= axis->min() &&
                axis->tickAnchor() < axis->min() + want[i].interval);
        QVERIFY2(qFuzzyCompare(axis->tickInterval(), want[i].interval),
                 qPrintable(QString::number(axis->tickInterval())));
        QCOMPARE(axis->labelFormat(), QString::fromLatin1(want[i].format));
    }
}

void TstTrendWindow::staleCurrentIsMarked()
{
    TrendRecorder recorder;
    for (int s = 0; s < 10; ++s)
        feed(recorder, kT0 + s * 1000, 7.0);
    TrendWindow w(recorder);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.setSpan(TrendWindow::OneMinute);
    auto *stats = w.findChild<QTableWidget *>(QStringLiteral("lstStats"));
    QTableWidgetItem *current = stats->item(0, 1);
    QVERIFY(current);
    QCOMPARE(current->toolTip(), QString());
    QVERIFY(current->icon().isNull());

    // A query without a sound reply after the last reading: the figure stays, marked.
    feed(recorder, kT0 + 10 * 1000, NAN);
    w.redraw();
    QCOMPARE(current->text(), QStringLiteral("7.00"));
    QCOMPARE(current->toolTip(),
             QStringLiteral("读数已过时：之后的查询没有得到正常回复。最后一次正常回复：%1")
                 .arg(QDateTime::fromMSecsSinceEpoch(kT0 + 9 * 1000 + 10)
                          .toString(QStringLiteral("HH:mm:ss"))));
    QVERIFY(!current->icon().isNull());
    // Answered again: current.
    feed(recorder, kT0 + 11 * 1000, 7.01);
    w.redraw();
    QCOMPARE(current->toolTip(), QString());
    QVERIFY(current->icon().isNull());
    // The line gone: stale again, and the line breaks there.
    recorder.lineGone(kT0 + 12 * 1000);
    w.redraw();
    QVERIFY(current->toolTip().startsWith(QStringLiteral("读数已过时")));
    QVERIFY(recorder.stale(recorder.sensors().first()));
}

void TstTrendWindow::autoscale_data()
{
    QTest::addColumn<QList<double>>("ph");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("top");
    QTest::newRow("settled: the minimum range, not the noise")
        << QList<double>{7.00, 7.01, 7.00, 7.01} << 6.955 << 7.055;
    QTest::newRow("moving: the readings and a margin")
        << QList<double>{4.0, 6.0, 8.0, 9.0} << 3.75 << 9.25;
}

void TstTrendWindow::autoscale()
{
    QFETCH(QList<double>, ph);
    QFETCH(double, bottom);
    QFETCH(double, top);
    TrendRecorder recorder;
    for (int i = 0; i < ph.size(); ++i)
        feed(recorder, kT0 + i * 1000, ph[i], 25.0);
    TrendWindow w(recorder);
    w.show();
    w.redraw();
    QValueAxis *axis = valueAxis(w.chart(), Qt::AlignLeft);
    QVERIFY(axis);

    QVERIFY2(qAbs(axis->min() - bottom) < 1e-6 && qAbs(axis->max() - top) < 1e-6,
             qPrintable(QStringLiteral("%1 .. %2").arg(axis->min()).arg(axis->max())));
    QValueAxis *temperature = valueAxis(w.chart(), Qt::AlignRight);
    QVERIFY(temperature->max() - temperature->min() >= TrendWindow::kMinTemperatureRange - 1e-9);
}

void TstTrendWindow::spanPauseAndZoom()
{
    TrendRecorder recorder;
    for (int s = 0; s < 3600; s += 10)
        feed(recorder, kT0 + s * 1000, 7.0);
    TrendWindow w(recorder);
    w.resize(900, 560);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const qint64 newest = *recorder.newestMs();
    using Range = std::pair<qint64, qint64>;
    w.setSpan(TrendWindow::OneMinute);
    QCOMPARE(w.shownRange(), Range(newest + 1 - 60000, newest + 1));
    w.setSpan(TrendWindow::All);
    QCOMPARE(w.shownRange(), Range(kT0 + 10, newest + 1));

    // Paused, the chart stays where it was while readings come; following, it moves on.
    w.setSpan(TrendWindow::TenMinutes);
    w.setFollowing(false);
    feed(recorder, kT0 + 3700 * 1000, 7.0);
    QCOMPARE(w.shownRange(), Range(newest + 1 - 600000, newest + 1));
    w.setFollowing(true);
    QCOMPARE(w.shownRange().second, *recorder.newestMs() + 1);

    // The wheel zooms around the pointer: in the middle of the plot, the middle time stays.
    const auto [from, to] = w.shownRange();
    const QRectF plot = w.chart()->plotArea();
    w.zoomTime(0.5, plot.center().x());
    const auto [zf, zt] = w.shownRange();
    QVERIFY(qAbs((zt - zf) - (to - from) / 2) <= 2);
    QVERIFY(qAbs((zf + zt) / 2 - (from + to) / 2) <= 2);
    QCOMPARE(w.chart()->axes(Qt::Horizontal).first()->property("min").toDouble(), double(zf));
    // A drag zooms to the stretch it spans (the chart view's rubber band).
    auto *view = w.findChild<QChartView *>(QStringLiteral("chtTrend"));
    const auto inView = [&](double x) {
        return view->mapFromScene(w.chart()->mapToScene(QPointF(x, plot.center().y())));
    };
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, inView(plot.left() + 1));
    QMouseEvent drag(QEvent::MouseMove, inView(plot.left() + plot.width() / 4),
                     view->viewport()->mapToGlobal(inView(plot.left() + plot.width() / 4)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drag);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                        inView(plot.left() + plot.width() / 4));
    const auto [bf, bt] = w.shownRange();
    QVERIFY2(qAbs((bt - bf) - (zt - zf) / 4) <= (zt - zf) / 100,
             qPrintable(QStringLiteral("%1 of %2").arg(bt - bf).arg(zt - zf)));
    QVERIFY(qAbs(bf - zf) <= (zt - zf) / 100);
    w.redraw();
    QCOMPARE(w.shownRange(), Range(bf, bt));
    // A double-click returns.
    w.resetZoom();
    QCOMPARE(w.shownRange(), Range(from, to));
}

void TstTrendWindow::statistics()
{
    TrendRecorder recorder;
    // pH settling: 7.30 falling 0.01 every 10 s for 5 minutes; temperature 25.0 and 25.5 in turn.
    for (int k = 0; k <= 30; ++k)
        feed(recorder, kT0 + k * 10000, 7.30 - 0.01 * k, k % 2 ? 25.5 : 25.0);
    TrendWindow w(recorder);
    w.show();
    w.setSpan(TrendWindow::TenMinutes);
    QCOMPARE(cell(w, 0, 0), QStringLiteral("pH（地址 1）"));
    QCOMPARE(cell(w, 0, 1), QStringLiteral("7.00"));
    QCOMPARE(cell(w, 0, 2), QStringLiteral("7.00"));
    QCOMPARE(cell(w, 0, 3), QStringLiteral("7.30"));
    QCOMPARE(cell(w, 0, 4), QStringLiteral("7.150"));
    QCOMPARE(cell(w, 0, 6), QStringLiteral("-0.060 pH"));
    QCOMPARE(cell(w, 1, 0), QStringLiteral("温度（地址 1）"));
    QCOMPARE(cell(w, 1, 4), QStringLiteral("25.242")); // 25 + 0.5 * 15 / 31
    QCOMPARE(cell(w, 1, 5), QStringLiteral("0.250"));
    // Over the last minute only: the span shown.
    w.setSpan(TrendWindow::OneMinute);
    QCOMPARE(cell(w, 0, 3), QStringLiteral("7.05"));
}

void TstTrendWindow::savesImageAndCsv()
{
    TrendRecorder recorder;
    recorder.setLine([] { return SensorLine{4, 9600}; });
    for (int s = 0; s < 120; ++s)
        feed(recorder, kT0 + s * 1000, s == 50 ? NAN : 7.0 + s / 100.0);
    TrendWindow w(recorder);
    w.show();
    w.setSpan(TrendWindow::OneMinute);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("trend.png"));
    QVERIFY(w.saveImage(png).ok());
    const QImage image(png);
    QVERIFY(!image.isNull());
    // The picture says what it shows: the date and times, the span, the sensor; above the chart.
    const QString caption = image.text(QStringLiteral("Description"));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const auto [from, to] = w.shownRange();
    QCOMPARE(caption, QStringLiteral("%1 至 %2（60 秒）\npH（COM4，9600 波特，地址 1），"
                                     "温度（COM4，9600 波特，地址 1）")
                          .arg(QDateTime::fromMSecsSinceEpoch(from).toString(format),
                               QDateTime::fromMSecsSinceEpoch(to).toString(format)));
    auto *view = w.findChild<QChartView *>(QStringLiteral("chtTrend"));
    QCOMPARE(image.width(), view->grab().width());
    QVERIFY(image.height() > view->grab().height());

    const QString csv = dir.filePath(QStringLiteral("trend.csv"));
    QVERIFY(w.saveCsv(csv).ok());
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("time,port,baud,address,ph,temperature"));
    // The readings of the minute shown (the last 60 s), one a line.
    QCOMPARE(lines.size(), 1 + 60);
    QCOMPARE(lines.last().section(',', 1), QStringLiteral("COM4,9600,1,8.19,25.00"));
    QCOMPARE(QDateTime::fromString(lines.last().section(',', 0, 0), Qt::ISODateWithMs),
             QDateTime::fromMSecsSinceEpoch(kT0 + 119 * 1000 + 10));

    const WriteError refused = w.saveCsv(dir.filePath(QStringLiteral("no/such/folder.csv")));
    QCOMPARE(refused.kind, WriteError::Kind::Open);
    QVERIFY(!refused.reason.isEmpty());
}

void TstTrendWindow::pollingTheSimulatorWithTrendAndLog()
{
    SimProcess sim;
    QVERIFY(sim.start({"--address", "1", "--noise", "3", "--seed", "2"}));
    QTemporaryDir dir;
    QFile settings(dir.filePath(QStringLiteral("comm.set")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("4,19200\r\n");
    settings.close();
    PortNames names;
    names.setDevice(4, sim.devicePath());
    MainWindow window(SettingsFile(settings.fileName()), names);
    window.show();
    window.load();
    QVERIFY(window.controller().MSComm1().portOpen());
    const QString title = window.windowTitle();
    Answers answers;
    answers.path = dir.filePath(QStringLiteral("log.csv"));

    // 视图 → 趋势图 opens frmTrend; 数据 → 开始记录… asks for the file and starts the log.
    window.menu().action(QStringLiteral("actTrend"))->trigger();
    auto *trend = qobject_cast<TrendWindow *>(window.menu().window(QStringLiteral("frmTrend")));
    QVERIFY(trend && trend->isVisible());
    // A minute on the chart's width: a point for every reading.
    trend->setSpan(TrendWindow::OneMinute);
    QAction *log = window.menu().action(QStringLiteral("actLog"));
    QCOMPARE(log->text(), QStringLiteral("开始记录(&L)…"));
    log->trigger();
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked[0].kind, Seam::Asked::Kind::SaveFile);
    static const QRegularExpression suggested(QStringLiteral("/phcal-1-\\d{8}-\\d{6}\\.csv$"));
    QVERIFY2(suggested.match(answers.asked[0].suggested).hasMatch(),
             qPrintable(answers.asked[0].suggested));
    // The documents folder, or home where there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(answers.asked[0].suggested.startsWith(QFileInfo(documents).isDir() ? documents
                                                                               : QDir::homePath()));
    QCOMPARE(log->text(), QStringLiteral("停止记录(&L)"));
    QVERIFY(log->toolTip().contains(answers.path));
    QCOMPARE(window.windowTitle(), title + QStringLiteral(" ● 记录中"));

    window.fields().setText(Control("txtTimerSet"), QStringLiteral("50"));
    window.controller().click("cmdOneM");
    QTRY_VERIFY_WITH_TIMEOUT(window.controller().polling().queriesSent() >= 40, 20000);
    // The trend drew the readings within its few drawings a second.
    QLineSeries *ph = seriesNamed(trend->chart(), QStringLiteral("pH"));
    QTRY_VERIFY_WITH_TIMEOUT(ph->count() >= 20, 30000);
    for (const QPointF &p : ph->points())
        QVERIFY(std::isnan(p.y()) || qAbs(p.y() - 7.0) <= 0.031);

    // A full disk stops the log with its message; the polling and the trend go on.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &was) == 0);
    rlimit small = was;
    small.rlim_cur = rlim_t(QFileInfo(answers.path).size() + 300);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const bool boxShown = QTest::qWaitFor([&] { return !answers.messages().isEmpty(); }, 10000);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &was) == 0);
    QVERIFY(boxShown);
    QCOMPARE(answers.messages(), QStringList{WindowTexts::kLogStopped().arg(
                                     answers.path, QString::fromLocal8Bit(std::strerror(EFBIG)))});
    QVERIFY(answers.asked.last().message.warning);
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(log->text(), QStringLiteral("开始记录(&L)…"));
    const quint64 queries = window.controller().polling().queriesSent();
    const int drawn = ph->count();
    QTRY_VERIFY_WITH_TIMEOUT(window.controller().polling().queriesSent() >= queries + 10, 10000);
    QVERIFY(window.controller().polling().Timer2().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(ph->count() > drawn, 30000);

    // Started again, and stopped by the operator: the title comes back, the rows stay whole.
    answers.path = dir.filePath(QStringLiteral("again.csv"));
    log->trigger();
    QCOMPARE(window.windowTitle(), title + QStringLiteral(" ● 记录中"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(answers.path).size() > 1000, 10000);
    window.controller().click("cmdStopOnce");
    log->trigger();
    QCOMPARE(window.windowTitle(), title);
    QFile f(answers.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    QVERIFY(all.endsWith('\n'));
    for (const QByteArray &line : all.split('\n').mid(1, all.count('\n') - 1))
        QCOMPARE(line.count(','), 10);
}

QTEST_MAIN(TstTrendWindow)
#include "tst_trendwindow.moc"
