#pragma once

#include "features/calibration/calibrationassistant.h"

#include <QWidget>

#include <memory>
#include <optional>

class Controller;
class AssistantPage;
class PointPage;
class QLabel;
class QPushButton;
class QStackedWidget;
class SensorPage;
class WritePage;

// frmCalibration: the calibration assistant's pages, one per step (sensor, alkaline point,
// acid point, coefficient, write and prove, record) with 上一步 / 下一步 / 取消. Opening it
// starts the assistant; closing it cancels what is not yet recorded.
class CalibrationWindow : public QWidget {
    Q_OBJECT
public:
    // The settings and the store's file from the program's settings unless given (tests).
    CalibrationWindow(Controller &controller, QWidget *parent = nullptr,
                      std::optional<AssistantSettings> settings = std::nullopt,
                      const QString &storePath = QString());
    ~CalibrationWindow() override;

    CalibrationAssistant &assistant() { return *m_assistant; }
    // What the operator reads and presses, by objectName.
    QWidget *control(const QString &objectName) const;

signals:
    // A record went into the store.
    void recorded(qint64 id);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void retranslate();
    void startAssistant();
    void onNext();
    void onBack();
    void onTake();
    void showStep();
    // 上一步 / 下一步 / 取消 as the step and its state allow.
    void showButtons();
    // Asks every question of an advance; true when each was answered yes.
    bool confirm(const QList<CalibrationAssistant::Question> &questions);
    // Whether a point or more would be lost by ending here.
    bool pointsAtStake() const;
    // The step's first control that takes the focus, so the keyboard starts on the page.
    void focusStep();
    void refuse(CalibrationAssistant::Refusal refusal);

    Controller &m_controller;
    std::unique_ptr<CalibrationStore> m_store;
    std::unique_ptr<CalibrationAssistant> m_assistant;
    QStackedWidget *m_pages = nullptr;
    SensorPage *m_sensor = nullptr;
    WritePage *m_write = nullptr;
    QLabel *m_stepTitle = nullptr;
    QLabel *m_sensorLine = nullptr; // the sensor measured, from the points on
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_cancel = nullptr;
};
