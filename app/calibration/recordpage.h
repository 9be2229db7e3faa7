#pragma once

#include "app/calibration/assistantpage.h"

// The record: whether it went into the store (if not, why, and the offer of a CSV file), what
// it holds, and its certificate.
class SavedNotice;

class RecordPage : public AssistantPage {
    Q_OBJECT
public:
    RecordPage(CalibrationAssistant &assistant, QWidget *parent);

    void refresh() override;

signals:
    // The record went into the store.
    void stored(qint64 id);

private:
    void onRecorded();
    void saveCsv();

    QLabel *m_text = nullptr;
    QPushButton *m_certificate = nullptr;
    QPushButton *m_saveCsv = nullptr;
    SavedNotice *m_saved = nullptr; // where the certificate went
};
