#pragma once

#include <QWidget>

class Transport;
class TrafficHistory;
class QTableView;
class QPushButton;

// frmTraffic: every frame on the line, one row each, coloured by its verdict; the newest row
// stays in view unless the operator scrolled up. Pause, clear, save as CSV.
class TrafficWindow : public QWidget {
    Q_OBJECT
public:
    TrafficWindow(Transport &transport, QWidget *parent = nullptr);

    TrafficHistory &history() { return *m_history; }

private:
    void saveCsv();

    TrafficHistory *m_history;
    QTableView *m_table;
    QPushButton *m_pause;
};
