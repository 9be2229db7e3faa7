#pragma once

#include "features/bus/busmonitor.h"

#include <QList>
#include <QWidget>

#include <functional>

class Controller;
class HeardList;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QTimer;

// frmMonitor: the listen-only bus monitor. The port (COM1 to COM16, as the main window maps
// them) and rate to listen on, never the port the main window holds; the frames heard in a
// table as the traffic history shows its rows (lstMonitor), the summary by address
// (lstMonitorSummary); the view paused while the frames go on being kept; every frame kept
// exported as CSV or as a pcap capture for Wireshark.
class MonitorWindow : public QWidget {
    Q_OBJECT
public:
    MonitorWindow(Controller &controller, QWidget *parent = nullptr);

    BusMonitor &monitor() { return m_monitor; }
    HeardList &frames() { return *m_frames; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showStatus(std::function<QString()> text);
    void startOrStop();
    void start();
    void stop();
    void flush();
    void updateSummary();
    void saveCsv();
    void savePcap();

    Controller &m_controller;
    BusMonitor m_monitor;
    HeardList *m_frames;
    QList<QLabel *> m_labels;
    QComboBox *m_port;
    QComboBox *m_rate;
    QPushButton *m_start;
    QPushButton *m_pause;
    QPushButton *m_clear;
    QPushButton *m_csv;
    QPushButton *m_pcap;
    QLabel *m_status;
    QTableView *m_table;
    QTableWidget *m_summary;
    QTimer *m_flush;
    QList<HeardFrame> m_pending;
    std::function<QString()> m_statusText;
};
