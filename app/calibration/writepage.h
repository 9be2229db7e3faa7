#pragma once

#include "app/calibration/assistantpage.h"

class QLineEdit;

// The write of the coefficient with the window's 写入 and its proof by 读出, 重试 when the
// sensor did not confirm it, and the record's note.
class WritePage : public AssistantPage {
    Q_OBJECT
public:
    WritePage(CalibrationAssistant &assistant, QWidget *parent);

    // A fresh run: no note yet.
    void clear();
    void refresh() override;

private:
    QLabel *m_status = nullptr;
    QPushButton *m_retry = nullptr;
    QLineEdit *m_note = nullptr;
};
