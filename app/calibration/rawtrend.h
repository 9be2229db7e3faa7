#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

// chtRaw: the raw reading of the last minute as a line, newest on the right, its scale
// following the readings (never narrower than a few counts, so a settled reading looks flat).
class RawTrend : public QWidget {
    Q_OBJECT
public:
    explicit RawTrend(QWidget *parent = nullptr);

    // Readings as (steady ms, raw), oldest first; the span shown ends at the newest.
    void setSamples(const QList<QPair<qint64, int>> &samples, qint64 spanMs);

    QSize sizeHint() const override { return {420, 150}; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPair<qint64, int>> m_samples;
    qint64 m_spanMs = 60000;
};
