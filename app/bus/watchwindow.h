#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class HealthPane;
class QTableWidget;
class SensorBus;
struct SensorKey;
struct WatchedSensor;

// frmWatch: the sensors watched on the window's line (lstWatch), one row each with its port,
// rate and address, its tag from the calibration records, pH, temperature, the time of its
// last sound reply, replies and failures, the health of its line (sound replies since the start,
// latency p99) and, for the sensor chosen, the diagnosis of its line below; start, stop, add (an
// address at a rate, on the window's port) and remove. It says which port it reads, when the main
// window's polling is held off for it, and when a scan has the line.
class WatchWindow : public QWidget {
    Q_OBJECT
public:
    explicit WatchWindow(SensorBus &bus, QWidget *parent = nullptr);

    SensorBus &bus() { return m_bus; }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The period chosen, or as fast as the line allows, to the watch.
    void applyPeriod();
    void retranslate();
    void rebuild();
    void showRow(int row);
    void showState();
    void addTyped();
    void removeSelected();
    void start();
    // The health counters' name of a watched sensor.
    SensorKey healthKey(const WatchedSensor &sensor) const;
    void showHealth();

    SensorBus &m_bus;
    QTableWidget *m_table;
    QLabel *m_state;
    QLabel *m_addressLabel;
    QLabel *m_periodLabel;
    QLabel *m_baudLabel;
    QSpinBox *m_address;
    QComboBox *m_baud;
    QSpinBox *m_period;
    QCheckBox *m_asFast; // as fast as the line allows, in place of the period
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_start;
    QPushButton *m_stop;
    HealthPane *m_health;
};
