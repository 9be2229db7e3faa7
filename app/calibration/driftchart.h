#pragma once

#include "features/calibration/recordhistory.h"

#include <QWidget>

// chtDrift: one tag's calibrations across time, the coefficient it was given (left scale) and
// the error it was found with (right scale, pH, the acceptance limit either side dashed): a
// coefficient that walks and an error that grows tell of an ageing electrode.
class DriftChart : public QWidget {
    Q_OBJECT
public:
    explicit DriftChart(QWidget *parent = nullptr);

    void setDrift(const QString &tag, const QList<DriftPoint> &points);
    const QString &tag() const { return m_tag; }
    const QList<DriftPoint> &points() const { return m_points; }

    QSize sizeHint() const override { return {460, 220}; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_tag;
    QList<DriftPoint> m_points;
};
