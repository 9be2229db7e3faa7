#include "app/trend/trendwindow.h"

#include "app/messageseam.h"
#include "app/named.h"
#include "app/trend/trendchartview.h"
#include "features/trend/trenddecimation.h"
#include "features/trend/trendgaps.h"
#include "features/trend/trendrecorder.h"
#include "features/trend/trendstats.h"
#include "features/trend/trendticks.h"
#include "files/exchangecsv.h"
#include "files/wholefile.h"

#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace {

constexpr qint64 kSpanMs[] = {60 * 1000, 10 * 60 * 1000, 3600 * 1000, 8 * 3600 * 1000, 0};
// The narrowest time range the wheel zooms to.
constexpr qint64 kMinRangeMs = 1000;
// A gap in the queries breaks the line only when it is wider than this many pixels.
constexpr int kGapPixels = 3;
// The most labels an axis gets.
constexpr int kTimeTicks = 6;
constexpr int kValueTicks = 6;

// pH in blues and greens, temperature in warm colours, one shade per sensor.
const QColor kPhColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0x2c, 0xa0, 0x2c),
                             QColor(0x17, 0xbe, 0xcf), QColor(0x94, 0x67, 0xbd)};
const QColor kTemperatureColours[] = {QColor(0xff, 0x7f, 0x0e), QColor(0xd6, 0x27, 0x28),
                                      QColor(0xbc, 0xbd, 0x22), QColor(0x8c, 0x56, 0x4b)};

// A value range of at least minimum, with a little room above and below.
std::pair<double, double> padded(double lo, double hi, double minimum)
{
    double margin = (hi - lo) * 0.05;
    if (hi - lo + 2 * margin < minimum)
        margin = (minimum - (hi - lo)) / 2;
    return {lo - margin, hi + margin};
}

QString signedText(double v, int decimals)
{
    return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v, 'f', decimals);
}

} // namespace

TrendWindow::TrendWindow(TrendRecorder &recorder, QWidget *parent)
    : QWidget(parent), m_recorder(recorder), m_chart(new QChart),
      m_view(named(new TrendChartView(m_chart, this), QStringLiteral("chtTrend"))),
      m_timeAxis(new QCategoryAxis), m_phAxis(new QValueAxis), m_temperatureAxis(new QValueAxis),
      m_span(named(new QComboBox(this), QStringLiteral("lstSpan"))),
      m_follow(named(new QPushButton(this), QStringLiteral("cmdFollow"))),
      m_stats(named(new QTableWidget(0, 7, this), QStringLiteral("lstStats")))
{
    m_chart->legend()->setVisible(false);
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_timeAxis->setStartValue(0);
    m_phAxis->setTitleText(QStringLiteral("pH"));
    for (QValueAxis *axis : {m_phAxis, m_temperatureAxis})
        axis->setTickType(QValueAxis::TicksDynamic);
    // One grid, the pH's: the temperature's ticks fall between its lines.
    m_temperatureAxis->setGridLineVisible(false);
    m_phAxis->setLabelsColor(kPhColours[0]);
    m_phAxis->setTitleBrush(kPhColours[0]);
    m_temperatureAxis->setLabelsColor(kTemperatureColours[0]);
    m_temperatureAxis->setTitleBrush(kTemperatureColours[0]);
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_phAxis, Qt::AlignLeft);
    m_chart->addAxis(m_temperatureAxis, Qt::AlignRight);
    // The time axis is laid out with its labels only while a series uses it: an empty one
    // does from the start, before the first sensor answers.
    auto *anchor = new QLineSeries(this);
    m_chart->addSeries(anchor);
    anchor->attachAxis(m_timeAxis);
    anchor->attachAxis(m_phAxis);
    for (QLegendMarker *marker : m_chart->legend()->markers(anchor))
        marker->setVisible(false);

    for (int i = 0; i < int(std::size(kSpanMs)); ++i)
        m_span->addItem(QString());
    m_span->setCurrentIndex(TenMinutes);
    m_spanLabel = new QLabel(this);
    m_spanLabel->setBuddy(m_span);
    m_follow->setCheckable(true);
    m_saveImage = named(new QPushButton(this), QStringLiteral("cmdSaveImage"));
    m_saveCsv = named(new QPushButton(this), QStringLiteral("cmdSaveCsv"));

    m_stats->verticalHeader()->setVisible(false);
    m_stats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The figures share the width; the line's name (its sensor's port, rate and address) is
    // as wide as it needs.
    m_stats->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_stats->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_stats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stats->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stats->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_stats->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_spanLabel);
    controls->addWidget(m_span);
    controls->addWidget(m_follow);
    controls->addStretch();
    controls->addWidget(m_saveImage);
    controls->addWidget(m_saveCsv);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_stats);
    resize(900, 560);
    retranslate();

    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int i) { setSpan(Span(i)); });
    connect(m_follow, &QPushButton::toggled, this, [this](bool paused) { setFollowing(!paused); });
    connect(m_saveImage, &QPushButton::clicked, this, &TrendWindow::askSaveImage);
    connect(m_saveCsv, &QPushButton::clicked, this, &TrendWindow::askSaveCsv);
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { m_drawnRevision = ~quint64(0); });
    m_view->onWheel = [this](double factor, double atX) { zoomTime(factor, atX); };
    m_view->onDoubleClick = [this] { resetZoom(); };
    m_view->onReleased = [this] { takeViewZoom(); };

    connect(&recorder, &TrendRecorder::sensorAdded, this, &TrendWindow::addSensor);
    for (const SensorId &sensor : recorder.sensors())
        addSensor(sensor);
    // A timer, never a reply, draws: however fast the replies come, a few drawings a second.
    m_timer.setInterval(kRedrawMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!isVisible() || m_drawnRevision == m_recorder.revision())
            return;
        // A line that would move by less than a pixel waits; its figures do not.
        const auto [from, to] = shownRange();
        const qint64 pixelMs =
            TrendDecimation::columnMs(from, to, qMax(1, int(m_chart->plotArea().width())));
        if (m_sinceDrawn.isValid() &&
            m_sinceDrawn.elapsed() < qBound(qint64(kRedrawMs), pixelMs, qint64(kSlowestRedrawMs)))
            showStatistics(from, to);
        else
            redraw();
    });
    m_timer.start();
}

TrendWindow::~TrendWindow() = default;

void TrendWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void TrendWindow::retranslate()
{
    setWindowTitle(tr("趋势图"));
    m_view->setAccessibleName(windowTitle());
    m_view->setToolTip(tr("滚轮缩放时间，拖动选择一段时间放大，双击复原"));
    m_temperatureAxis->setTitleText(tr("温度 (℃)"));
    const QString spans[] = {tr("1 分钟"), tr("10 分钟"), tr("1 小时"), tr("8 小时"), tr("全部")};
    for (int i = 0; i < int(std::size(spans)); ++i)
        m_span->setItemText(i, spans[i]);
    m_span->setAccessibleName(tr("时间跨度"));
    m_spanLabel->setText(tr("时间跨度"));
    m_follow->setToolTip(tr("暂停时图不再跟随最新读数"));
    m_follow->setText(m_following ? tr("暂停") : tr("继续"));
    m_saveImage->setText(tr("保存图片…"));
    m_saveCsv->setText(tr("保存数据…"));
    m_stats->setAccessibleName(tr("统计"));
    m_stats->setHorizontalHeaderLabels({tr("曲线"), tr("当前"), tr("最小"), tr("最大"), tr("平均"),
                                        tr("标准差"), tr("漂移 (/min)")});
    for (const Line &line : std::as_const(m_lines))
        line.series->setName(seriesName(line));
    // The statistics name the lines: drawn again with the new names.
    m_drawnRevision = ~quint64(0);
}

QString TrendWindow::seriesName(const Line &line)
{
    const QString sensor = SensorNames::text(line.sensor);
    return line.quantity == TrendRecorder::Ph ? tr("pH（%1）").arg(sensor)
                                              : tr("温度（%1）").arg(sensor);
}

void TrendWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    redraw();
}

void TrendWindow::addSensor(const SensorId &sensor)
{
    const int shade = int(m_lines.size()) / TrendRecorder::kQuantities % int(std::size(kPhColours));
    for (int q = 0; q < TrendRecorder::kQuantities; ++q) {
        auto *series = new QLineSeries(this);
        const bool ph = q == TrendRecorder::Ph;
        series->setName(seriesName(Line{sensor, q, series}));
        // A solid pen is drawn segment by segment, so a NaN point leaves a gap; other pens
        // draw one path that would join across it.
        QPen pen(ph ? kPhColours[shade] : kTemperatureColours[shade]);
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setStyle(Qt::SolidLine);
        series->setPen(pen);
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(ph ? m_phAxis : m_temperatureAxis);
        m_lines.append(Line{sensor, q, series});
    }
    updateLegend();
    m_drawnRevision = ~quint64(0);
}

void TrendWindow::updateLegend()
{
    // With one sensor the coloured axes say which line is which.
    m_chart->legend()->setVisible(m_recorder.sensors().size() > 1);
    for (const Line &line : std::as_const(m_lines))
        for (QLegendMarker *marker : m_chart->legend()->markers(line.series))
            marker->setVisible(line.series->isVisible());
}

std::pair<qint64, qint64> TrendWindow::shownRange() const
{
    if (m_zoom)
        return *m_zoom;
    const auto newest = m_recorder.newestMs();
    const qint64 spanMs = kSpanMs[m_span->currentIndex()];
    if (!newest) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return {now - (spanMs ? spanMs : kSpanMs[OneMinute]), now};
    }
    const qint64 end = m_following ? *newest + 1 : m_pausedEndMs;
    if (spanMs)
        return {end - spanMs, end};
    const qint64 begin = qMin(*m_recorder.oldestMs(), end - kMinRangeMs);
    return {begin, end};
}

void TrendWindow::setSpan(Span span)
{
    if (m_span->currentIndex() != span)
        m_span->setCurrentIndex(span); // comes back here through the signal
    m_zoom.reset();
    redraw();
}

void TrendWindow::setFollowing(bool following)
{
    if (!following)
        m_pausedEndMs = shownRange().second;
    m_following = following;
    if (m_follow->isChecked() == following)
        m_follow->setChecked(!following);
    m_follow->setText(following ? tr("暂停") : tr("继续"));
    if (following)
        m_zoom.reset();
    redraw();
}

void TrendWindow::zoomTime(double factor, double atX)
{
    const auto [from, to] = shownRange();
    const QRectF plot = m_chart->plotArea();
    if (plot.width() <= 0)
        return;
    const double at =
        double(from) + qBound(0.0, (atX - plot.left()) / plot.width(), 1.0) * double(to - from);
    const qint64 begin = qint64(std::floor(at - (at - double(from)) * factor));
    const qint64 end = qint64(std::ceil(at + (double(to) - at) * factor));
    if (end - begin < kMinRangeMs)
        return;
    m_zoom = std::pair{begin, end};
    redraw();
}

void TrendWindow::resetZoom()
{
    m_zoom.reset();
    redraw();
}

void TrendWindow::takeViewZoom()
{
    const std::pair range{qint64(std::llround(m_timeAxis->min())),
                          qint64(std::llround(m_timeAxis->max()))};
    if (range == m_drawnRange || range.second - range.first < kMinRangeMs)
        return;
    m_zoom = range;
    redraw();
}

void TrendWindow::redraw()
{
    const auto [from, to] = shownRange();
    const int width = qMax(1, int(m_chart->plotArea().width()));
    // The value axes follow the readings shown.
    double lo[TrendRecorder::kQuantities] = {INFINITY, INFINITY};
    double hi[TrendRecorder::kQuantities] = {-INFINITY, -INFINITY};
    for (const Line &line : std::as_const(m_lines)) {
        const TrendRing *ring = m_recorder.ring(line.sensor);
        std::vector<QList<QPointF>> &points = m_points[line.sensor];
        // A sensor's lines come together, its pH first: decimated together.
        if (line.quantity == 0) {
            m_decimators[line.sensor].decimate(*ring, from, to, width, points);
            // Where no query was made for a while, no line is drawn either.
            const double fewPixelsMs =
                double(kGapPixels * TrendDecimation::columnMs(from, to, width));
            for (QList<QPointF> &quantity : points)
                TrendGaps::breakLongGaps(quantity, fewPixelsMs);
        }
        // The points keep every pixel column's extremes: theirs are the span's (and those of
        // the readings just outside, which the line runs to).
        for (const QPointF &p : points[std::size_t(line.quantity)]) {
            if (std::isnan(p.y()))
                continue;
            lo[line.quantity] = qMin(lo[line.quantity], p.y());
            hi[line.quantity] = qMax(hi[line.quantity], p.y());
        }
        // Each change of an axis works out the lines it carries again: they are emptied
        // first, and take their points once the axes are set.
        line.series->clear();
    }
    setTimeAxis(from, to);
    m_drawnRange = {from, to};
    const double minimum[TrendRecorder::kQuantities] = {kMinPhRange, kMinTemperatureRange};
    QValueAxis *axes[TrendRecorder::kQuantities] = {m_phAxis, m_temperatureAxis};
    for (int q = 0; q < TrendRecorder::kQuantities; ++q) {
        if (lo[q] > hi[q])
            continue; // nothing shown: the axis stays as it was
        const auto [bottom, top] = padded(lo[q], hi[q], minimum[q]);
        setValueAxis(axes[q], bottom, top);
    }
    bool temperature = false;
    for (const Line &line : std::as_const(m_lines)) {
        line.series->replace(m_points[line.sensor][std::size_t(line.quantity)]);
        // A quantity this sensor never gave is no line.
        const bool given = m_recorder.ring(line.sensor)->readings(line.quantity) > 0;
        line.series->setVisible(given);
        temperature |= given && line.quantity == TrendRecorder::Temperature;
    }
    // No temperature axis without a temperature (a register count that stops before it).
    if (m_temperatureAxis->isVisible() != temperature)
        m_temperatureAxis->setVisible(temperature);
    updateLegend();
    showStatistics(from, to);
    m_drawnRevision = m_recorder.revision();
    m_sinceDrawn.start();
}

void TrendWindow::setTimeAxis(qint64 from, qint64 to)
{
    m_timeAxis->setRange(double(from), double(to));
    const qint64 step = TrendTicks::timeStep(to - from, kTimeTicks);
    const qint64 offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc()) * 1000;
    const QList<qint64> ticks = TrendTicks::timeTicks(from, to, step, offsetMs);
    // A label is a category's end: made again only when the ticks move on.
    if (ticks == m_timeTicks)
        return;
    m_timeTicks = ticks;
    for (const QString &label : m_timeAxis->categoriesLabels())
        m_timeAxis->remove(label);
    const QString format = TrendTicks::timeFormat(step, to - from);
    for (qint64 t : ticks)
        m_timeAxis->append(QDateTime::fromMSecsSinceEpoch(t).toString(format), double(t));
}

void TrendWindow::setValueAxis(QValueAxis *axis, double bottom, double top)
{
    axis->setRange(bottom, top);
    const double step = TrendTicks::valueStep(top - bottom, kValueTicks);
    // Ticks on whole steps, counted from the first one in the range.
    axis->setTickAnchor(std::ceil(bottom / step) * step);
    if (axis->tickInterval() != step) {
        axis->setTickInterval(step);
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(TrendTicks::decimalsOf(step)));
    }
}

void TrendWindow::showStatistics(qint64 from, qint64 to)
{
    int row = 0;
    for (const Line &line : std::as_const(m_lines)) {
        const auto stats = trendStats(*m_recorder.ring(line.sensor), line.quantity, from, to);
        if (!stats)
            continue;
        if (m_stats->rowCount() <= row)
            m_stats->setRowCount(row + 1);
        const bool ph = line.quantity == TrendRecorder::Ph;
        const QString unit = ph ? QStringLiteral("pH") : QStringLiteral("℃");
        const QString cells[] = {
            line.series->name(),
            QString::number(stats->current, 'f', 2),
            QString::number(stats->min, 'f', 2),
            QString::number(stats->max, 'f', 2),
            QString::number(stats->mean, 'f', 3),
            QString::number(stats->standardDeviation, 'f', 3),
            stats->driftPerMinute ? signedText(*stats->driftPerMinute, 3) + QLatin1Char(' ') + unit
                                  : QStringLiteral("—"),
        };
        for (int c = 0; c < int(std::size(cells)); ++c) {
            QTableWidgetItem *item = m_stats->item(row, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                              : Qt::AlignRight | Qt::AlignVCenter);
                m_stats->setItem(row, c, item);
            }
            if (item->text() != cells[c])
                item->setText(cells[c]);
        }
        showStale(m_stats->item(row, 1), line);
        ++row;
    }
    if (m_stats->rowCount() != row || m_stats->height() != statsHeight(row)) {
        // Sized by its rows only: new figures in the cells never ask for a new layout.
        m_stats->setRowCount(row);
        m_stats->setFixedHeight(statsHeight(row));
    }
}

void TrendWindow::showStale(QTableWidgetItem *current, const Line &line)
{
    // Stale while following: a query after the last reading got no sound reply, or the line
    // went away. The figure stays; a mark and its tooltip say since when.
    const TrendRing &ring = *m_recorder.ring(line.sensor);
    const bool stale = m_following && !m_zoom && m_recorder.stale(line.sensor);
    QString tip;
    if (stale) {
        const qint64 last = ring.lastReading(ring.begin(), ring.end(), line.quantity);
        tip = tr("读数已过时：之后的查询没有得到正常回复。最后一次正常回复：%1")
                  .arg(last < 0 ? tr("无")
                                : QDateTime::fromMSecsSinceEpoch(ring.time(last))
                                      .toString(QStringLiteral("HH:mm:ss")));
    }
    if (current->toolTip() == tip)
        return;
    current->setToolTip(tip);
    current->setIcon(stale ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    current->setForeground(stale ? palette().brush(QPalette::Disabled, QPalette::Text)
                                 : palette().brush(QPalette::Active, QPalette::Text));
}

int TrendWindow::statsHeight(int rows) const
{
    return m_stats->horizontalHeader()->sizeHint().height() +
           rows * m_stats->verticalHeader()->defaultSectionSize() + 2 * m_stats->frameWidth();
}

QString TrendWindow::imageCaption() const
{
    const auto [from, to] = shownRange();
    const qint64 ms = to - from;
    const QString span = ms < 2 * 60 * 1000 ? tr("%1 秒").arg(ms / 1000)
                         : ms < 2 * 3600 * 1000
                             ? tr("%1 分钟").arg(QString::number(double(ms) / 60000.0, 'g', 3))
                             : tr("%1 小时").arg(QString::number(double(ms) / 3600000.0, 'g', 3));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    QStringList lines;
    for (const Line &line : std::as_const(m_lines))
        if (line.series->isVisible())
            lines << line.series->name();
    return tr("%1 至 %2（%3）")
               .arg(QDateTime::fromMSecsSinceEpoch(from).toString(format),
                    QDateTime::fromMSecsSinceEpoch(to).toString(format), span) +
           QLatin1Char('\n') +
           (lines.isEmpty() ? tr("没有读数") : lines.join(QStringLiteral("，")));
}

WriteError TrendWindow::saveImage(const QString &path) const
{
    // The chart under a caption of its date, span and sensors, so the picture says what it
    // shows; the same words in the file's description.
    const QString caption = imageCaption();
    const QPixmap chart = m_view->grab();
    const QFontMetrics metrics(font());
    const int margin = metrics.height() / 2;
    // Room for two lines of the tallest script in them.
    const int captionHeight = 3 * metrics.lineSpacing() + 2 * margin;
    const qreal ratio = chart.devicePixelRatio();
    QImage image(chart.width(), chart.height() + qRound(captionHeight * ratio),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(Qt::black);
        const QRect text(margin, margin, int(chart.width() / ratio) - 2 * margin,
                         captionHeight - 2 * margin);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, caption);
        painter.drawPixmap(0, captionHeight, chart);
    }
    image.setText(QStringLiteral("Title"), windowTitle());
    image.setText(QStringLiteral("Description"), caption);
    image.setText(QStringLiteral("Software"), QStringLiteral("phcal"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return writeWholeFile(path, png);
}

WriteError TrendWindow::saveCsv(const QString &path) const
{
    const auto [from, to] = shownRange();
    QByteArray csv = "time,port,baud,address,ph,temperature\n";
    for (const SensorId &sensor : m_recorder.sensors()) {
        const TrendRing &ring = *m_recorder.ring(sensor);
        // The line as the records name it (COM4, 9600), empty where it is not known.
        const QString line =
            sensor.line.commPort
                ? QStringLiteral("COM%1,%2").arg(sensor.line.commPort).arg(sensor.line.baud)
                : QStringLiteral(",");
        for (qint64 row = ring.lowerBound(from); row < ring.lowerBound(to); ++row) {
            if (ring.isGap(row))
                continue;
            const auto text = [&](int q) {
                const float v = ring.value(row, q);
                return std::isnan(v) ? QString() : QString::number(v, 'f', 2);
            };
            const qint64 ms = ring.time(row);
            csv += (ExchangeCsv::isoTime(ms, QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) +
                    QLatin1Char(',') + line + QLatin1Char(',') + QString::number(sensor.address) +
                    QLatin1Char(',') + text(TrendRecorder::Ph) + QLatin1Char(',') +
                    text(TrendRecorder::Temperature))
                       .toUtf8() +
                   '\n';
        }
    }
    return writeWholeFile(path, csv);
}

void TrendWindow::askSaveImage()
{
    const QString path = askSaveFile(this, tr("保存趋势图"),
                                     suggestedPath(QStringLiteral("trend"), QStringLiteral("png")),
                                     tr("PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    if (const WriteError e = saveImage(path); !e.ok())
        showMessage(this, Message{tr("趋势图未能保存：%1\n%2").arg(path, e.reason), {}, true});
}

void TrendWindow::askSaveCsv()
{
    const QString path = askSaveFile(this, tr("保存趋势数据"),
                                     suggestedPath(QStringLiteral("trend"), QStringLiteral("csv")),
                                     tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    if (const WriteError e = saveCsv(path); !e.ok())
        showMessage(this, Message{tr("趋势数据未能保存：%1\n%2").arg(path, e.reason), {}, true});
}
