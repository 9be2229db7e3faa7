#pragma once

#include "features/sensor/sensorid.h"
#include "features/trend/trenddecimation.h"
#include "files/writeerror.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class TrendChartView;
class TrendRecorder;
class QChart;
class QComboBox;
class QCategoryAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QValueAxis;

// frmTrend: pH (left axis) and temperature (right axis) of every sensor against local time,
// from the trend recorder; a line breaks where a query got no sound reply. Spans of 1 min to
// all, following the newest reading or paused; the mouse wheel and a drag zoom the time, a
// double-click returns. Under the chart the statistics of the span shown. The chart is drawn a
// few times a second at most, from at most a few points per pixel column, however much the
// recorder holds.
class TrendWindow : public QWidget {
    Q_OBJECT
public:
    enum Span { OneMinute, TenMinutes, OneHour, EightHours, All };
    // How often the statistics are brought up to date while new readings come; the chart too,
    // but not more often than a pixel's time of the span passes, and at least once a second.
    static constexpr int kRedrawMs = 250;
    static constexpr int kSlowestRedrawMs = 1000;
    // The smallest ranges of the value axes, so that noise is not blown up.
    static constexpr double kMinPhRange = 0.1;
    static constexpr double kMinTemperatureRange = 0.5;

    explicit TrendWindow(TrendRecorder &recorder, QWidget *parent = nullptr);
    ~TrendWindow() override;

    // Draws what the recorder holds now.
    void redraw();
    QChart *chart() const { return m_chart; }
    // The times shown, [from, to) in ms since the epoch.
    std::pair<qint64, qint64> shownRange() const;
    void setSpan(Span span);
    void setFollowing(bool following);
    // The time axis zoomed by factor around the time at atX (chart coordinates).
    void zoomTime(double factor, double atX);
    // Back to the span, following if it did.
    void resetZoom();

    // The chart as a picture under its caption, and the readings of the span as CSV: the whole
    // file or nothing.
    WriteError saveImage(const QString &path) const;
    WriteError saveCsv(const QString &path) const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Line {
        SensorId sensor;
        int quantity = 0;
        QLineSeries *series = nullptr;
    };
    void retranslate();
    static QString seriesName(const Line &line);
    void addSensor(const SensorId &sensor);
    // The chart view's rubber band or right click zoomed the time axis itself.
    void takeViewZoom();
    void updateLegend();
    // The time axis over [from, to) with its labels at round times; a value axis over
    // [bottom, top] with its ticks at round values.
    void setTimeAxis(qint64 from, qint64 to);
    static void setValueAxis(QValueAxis *axis, double bottom, double top);
    void showStatistics(qint64 from, qint64 to);
    int statsHeight(int rows) const;
    // The mark on a line's current figure while it is stale.
    void showStale(QTableWidgetItem *current, const Line &line);
    void askSaveImage();
    // The picture's caption: the times and span shown, the sensors drawn.
    QString imageCaption() const;
    void askSaveCsv();

    TrendRecorder &m_recorder;
    QChart *m_chart;
    TrendChartView *m_view;
    QCategoryAxis *m_timeAxis; // labels at round times
    QValueAxis *m_phAxis;
    QValueAxis *m_temperatureAxis;
    QComboBox *m_span;
    QPushButton *m_follow;
    QLabel *m_spanLabel = nullptr;
    QPushButton *m_saveImage = nullptr;
    QPushButton *m_saveCsv = nullptr;
    QTableWidget *m_stats;
    QTimer m_timer;
    QElapsedTimer m_sinceDrawn;
    QList<Line> m_lines;
    std::map<SensorId, TrendDecimator> m_decimators; // a sensor's, with its columns kept
    // A sensor's points, reused from one drawing to the next.
    std::map<SensorId, std::vector<QList<QPointF>>> m_points;

    bool m_following = true;
    qint64 m_pausedEndMs = 0;
    std::optional<std::pair<qint64, qint64>> m_zoom; // the time range the operator zoomed to
    std::pair<qint64, qint64> m_drawnRange{0, 0};
    QList<qint64> m_timeTicks; // the time axis's labels, as they stand
    quint64 m_drawnRevision = ~quint64(0);
};
