#pragma once

#include "app/calibration/assistantpage.h"

class Controller;
class QComboBox;
class QLineEdit;

// The first page: the port and rate the sensor is on (opened as the main window's 保存设置
// opens them), its address, its tag (the last ones offered, none filled in), the operator and
// the buffer pair, the check buffer, the acceptance limit and interval (per tag), each buffer's
// lot and expiry date (per buffer), and the reason for a buffer past its date.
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
    // The tag's own acceptance limit and interval, as last used for it.
    void showTagSettings();
    // The lot rows name the buffers of the pair and the check chosen now.
    void showLotCaptions();

    Controller &m_controller;
    QComboBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QPushButton *m_open = nullptr;
    QLabel *m_line = nullptr;
    QLineEdit *m_address = nullptr;
    QComboBox *m_tag = nullptr;
    QLineEdit *m_operator = nullptr;
    QComboBox *m_pair = nullptr;
    QComboBox *m_check = nullptr;
    QLineEdit *m_accept = nullptr;
    QLineEdit *m_interval = nullptr;
    // Alkaline, acid, check: lot and expiry date of each, remembered per buffer.
    struct LotRow {
        QLabel *caption = nullptr;
        QLineEdit *lot = nullptr;
        QLineEdit *expiry = nullptr;
    };
    LotRow m_lots[3];
    QLineEdit *m_expiredReason = nullptr;
};
