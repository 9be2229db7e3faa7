#pragma once

#include "app/calibration/assistantpage.h"

// The coefficient from the two points, as the main window's computation gives it, and whether
// it lies within the row's hint.
class CoefficientPage : public AssistantPage {
    Q_OBJECT
public:
    CoefficientPage(CalibrationAssistant &assistant, QWidget *parent);

    void refresh() override;

private:
    QLabel *m_points = nullptr;
    QLabel *m_formula = nullptr;
    QLabel *m_coefficient = nullptr;
    QLabel *m_hint = nullptr;
};
