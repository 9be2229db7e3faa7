#pragma once

#include "features/bus/busscan.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class SensorBus;
class WindowMenu;

// frmScan: the rates, address range and allowance of a bus scan, its progress (prgScan) and
// its finds (lstScan), on the main window's port. cmdUse points the main window at the chosen
// sensor, as its own 保存设置 would; cmdWatch adds every sensor found to the watch of several
// sensors, or those the operator selected.
class ScanWindow : public QWidget {
    Q_OBJECT
public:
    ScanWindow(SensorBus &bus, WindowMenu &menu, QWidget *parent = nullptr);

    SensorBus &bus() { return m_bus; }

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    // The status line, made again in the new language when it changes.
    void showStatus(std::function<QString()> text);
    void startScan();
    void onProgress(const ScanProgress &progress);
    void onFound(const ScanFind &find);
    void onFinished(BusScan::End end);
    void useSelected();
    void watchSelected();
    // The finds of the selected rows, in table order.
    QList<ScanFind> selected() const;
    // What cmdWatch adds: the rows the operator selected, or else every find.
    QList<ScanFind> toWatch() const;
    void updateButtons();
    // The rate choices, off on a network port.
    void showLineKind();
    void saveOptions() const;

    SensorBus &m_bus;
    WindowMenu &m_menu;
    QList<QCheckBox *> m_rates;
    bool m_scanNetwork = false; // the port scanned is on the network
    QSpinBox *m_from;
    QSpinBox *m_to;
    QSpinBox *m_allowance;
    QCheckBox *m_thorough;
    QPushButton *m_start;
    QPushButton *m_cancel;
    QProgressBar *m_progress;
    QLabel *m_status;
    std::function<QString()> m_statusText;
    QLabel *m_labels[4]; // rates, from, to, allowance
    QTableWidget *m_table;
    QPushButton *m_use;
    QPushButton *m_watch;
    QList<ScanFind> m_finds;  // by row
    int m_scanPort = 0;       // the port scanned (COMn)
    bool m_chosen = false;    // the operator selected rows since the scan began
    bool m_selecting = false; // the window selects the first find itself
};
