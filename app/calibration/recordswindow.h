#pragma once

#include "features/calibration/calibrationstore.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class SavedNotice;
class QLineEdit;
class QPushButton;
class QTableView;
class DriftChart;
class DueTable;
class RecordsTable;

// frmRecords: the calibration records, newest first (lstRecords), narrowed by tag, address
// and date range; the newest record of each tag marked, each coefficient against the tag's
// previous confirmed one. Exports the rows shown as CSV and writes a record's certificate.
// Below: each tag's due date, overdue first (lstDue), and the drift of the chosen tag
// (chtDrift: its coefficient and as-found error across its calibrations).
class RecordsWindow : public QWidget {
    Q_OBJECT
public:
    // The program's records database unless a file is given (tests).
    explicit RecordsWindow(QWidget *parent = nullptr, const QString &storePath = QString());
    ~RecordsWindow() override;

    RecordsTable &table() { return *m_table; }
    DueTable &due() { return *m_due; }
    DriftChart &drift() { return *m_drift; }
    // Reads the store again.
    void reload();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void applyFilter();
    void showStatus();
    void exportCsv();
    void certificate();
    // The drift of the tag chosen: the selected record's, the filter's, or the first due.
    void showDrift();

    std::unique_ptr<CalibrationStore> m_store;
    RecordsTable *m_table;
    QTableView *m_view;
    DueTable *m_due;
    QTableView *m_dueView;
    DriftChart *m_drift;
    QList<CalibrationRecord> m_all;
    QComboBox *m_tag;
    QLineEdit *m_address;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QCheckBox *m_byDate;
    QLabel *m_captions[4] = {}; // tag, address, from, to
    QPushButton *m_refresh;
    QPushButton *m_export;
    QPushButton *m_certificate;
    SavedNotice *m_saved; // where the last certificate went
    QLabel *m_status;
    CalibrationStore::Status m_problem; // of the last reading of the store
};
