#pragma once

#include "modbus/exchange.h"

#include <QList>
#include <QWidget>

class Transport;
class TrafficHistory;
class QTableView;
class QPushButton;
class QTimer;

// frmTraffic: every frame on the line, one row each, coloured by its verdict; the newest row
// stays in view unless the operator scrolled up. Pause, clear, save as CSV.
class TrafficWindow : public QWidget {
    Q_OBJECT
public:
    TrafficWindow(Transport &transport, QWidget *parent = nullptr);

    TrafficHistory &history() { return *m_history; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void saveCsv();
    // Hands the records gathered since the last time to the history, and follows the newest.
    void flush();

    TrafficHistory *m_history;
    QTableView *m_table;
    QPushButton *m_pause;
    QPushButton *m_clear;
    QPushButton *m_save;
    QList<Exchange> m_pending;
    QTimer *m_flush;
};
