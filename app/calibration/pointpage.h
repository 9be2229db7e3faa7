#pragma once

#include "app/calibration/assistantpage.h"

class RawTrend;

// An alkaline or acid point: the instruction, the live raw reading and its last minute, the
// temperature, the buffer's value at it, how settled the reading is, and 取点 / 重测.
class PointPage : public AssistantPage {
    Q_OBJECT
public:
    PointPage(CalibrationAssistant &assistant, CalibrationAssistant::Step step, QWidget *parent);

    void refresh() override;
    QPushButton *enterButton() const override { return m_take; }

signals:
    // 取点 or 重测.
    void takeClicked();

private:
    void showLive();

    CalibrationAssistant::Step m_step;
    QLabel *m_instruction = nullptr;
    QLabel *m_raw = nullptr;
    RawTrend *m_trend = nullptr;
    QLabel *m_temperature = nullptr;
    QLabel *m_buffer = nullptr;
    QLabel *m_stability = nullptr;
    QLabel *m_shown = nullptr; // the pH the sensor shows, and its error
    QLabel *m_settle = nullptr;
    QLabel *m_taken = nullptr;
    QPushButton *m_take = nullptr;
};
