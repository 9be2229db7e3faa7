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
// its finds (lstScan). cmdUse points the main window at the chosen sensor, as its own 保存设置
// would; cmdWatch adds the chosen sensors to the watch of several sensors.
class ScanWindow : public QWidget {
    Q_OBJECT
public:
    ScanWindow(SensorBus &bus, WindowMenu &menu, QWidget *parent = nullptr);

    SensorBus &bus() { return m_bus; }

protected:
    void changeEvent(QEvent *event) override;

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
    void updateButtons();
    void saveOptions() const;

    SensorBus &m_bus;
    WindowMenu &m_menu;
    QList<QCheckBox *> m_rates;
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
    QList<ScanFind> m_finds; // by row
};
