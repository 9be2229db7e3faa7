#pragma once

#include "app/calibration/assistantpage.h"

class QComboBox;
class QLineEdit;

// The first page: the sensor's address, its tag, the operator and the buffer pair.
class SensorPage : public AssistantPage {
    Q_OBJECT
public:
    SensorPage(CalibrationAssistant &assistant, QWidget *parent);

    // Filled afresh as the assistant starts: its address, the last choices.
    void fill();
    // What the operator chose.
    CalibrationAssistant::Sensor sensor() const;
    void refresh() override {}

private:
    void addressEdited();

    QLineEdit *m_address = nullptr;
    QLineEdit *m_tag = nullptr;
    QLineEdit *m_operator = nullptr;
    QComboBox *m_pair = nullptr;
    QString m_tagAddress; // the address whose remembered tag the tag box was given
};
