#pragma once

#include "features/health/sensorkey.h"

#include <QWidget>

#include <optional>

class LineHealth;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The details of one sensor's line health (txtHealth): its counters, latency and the diagnosis
// with each finding's figures and what to do, or that it is healthy; the judging window in
// minutes (txtHealthWindow, kept) and a reset of the sensor's counters (cmdResetHealth).
class HealthPane : public QWidget {
    Q_OBJECT
public:
    explicit HealthPane(LineHealth &health, QWidget *parent = nullptr);

    // The sensor shown; none: a hint to choose one.
    void show(std::optional<SensorKey> key);
    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    LineHealth &m_health;
    std::optional<SensorKey> m_key;
    QLabel *m_title;
    QPlainTextEdit *m_text;
    QLabel *m_windowLabel;
    QSpinBox *m_window;
    QPushButton *m_reset;
};
