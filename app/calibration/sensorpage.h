#pragma once

#include "app/calibration/assistantpage.h"

class Controller;
class QComboBox;
class QLineEdit;

// The first page: the port and rate the sensor is on (opened as the main window's 保存设置
// opens them), its address, its tag (the last ones offered, none filled in), the operator and
// the buffer pair.
class SensorPage : public AssistantPage {
    Q_OBJECT
public:
    SensorPage(CalibrationAssistant &assistant, Controller &controller, QWidget *parent);

    // Filled afresh as the assistant starts: the window's line and address, the last choices,
    // the tags of the last records.
    void fill(const QStringList &recentTags);
    // What the operator chose.
    CalibrationAssistant::Sensor sensor() const;
    void refresh() override;

private:
    void openLine();

    Controller &m_controller;
    QComboBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QPushButton *m_open = nullptr;
    QLabel *m_line = nullptr;
    QLineEdit *m_address = nullptr;
    QComboBox *m_tag = nullptr;
    QLineEdit *m_operator = nullptr;
    QComboBox *m_pair = nullptr;
};
