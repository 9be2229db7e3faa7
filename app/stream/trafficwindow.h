#pragma once

#include "modbus/exchange.h"

#include <QList>
#include <QWidget>

class TrafficHistory;
class TrafficStore;
class QTableView;
class QPushButton;
class QTimer;

// frmTraffic: the store's history of every frame on the line since start-up, one row each,
// coloured by its verdict; the newest row stays in view unless the operator scrolled up.
// Pause, clear, save as CSV.
class TrafficWindow : public QWidget {
    Q_OBJECT
public:
    TrafficWindow(TrafficStore &store, QWidget *parent = nullptr);

    TrafficHistory &history() { return *m_history; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void sizeColumns();
    void saveCsv();
    // Rows came: the newest stays in view.
    void follow();

    bool m_following = true; // the view was at its newest row when rows last came
    TrafficHistory *m_history;
    QTableView *m_table;
    QPushButton *m_pause;
    QPushButton *m_clear;
    QPushButton *m_save;
};
