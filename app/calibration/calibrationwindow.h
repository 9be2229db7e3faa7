#pragma once

#include "features/calibration/calibrationassistant.h"

#include <QWidget>

#include <functional>
#include <memory>

class Controller;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RawTrend;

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

    // The settings the window runs with: QSettings keys under calibration/.
    static AssistantSettings savedSettings();

signals:
    // A record went into the store.
    void recorded(qint64 id);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Sets a text in the interface's language now, and again whenever the language changes.
    void translated(std::function<void()> apply);
    QWidget *sensorPage();
    QWidget *pointPage(CalibrationAssistant::Step step);
    QWidget *coefficientPage();
    QWidget *writePage();
    QWidget *recordPage();

    void startAssistant();
    void onNext();
    void onBack();
    void onTake();
    void showStep();
    void showLive();
    void showCoefficient();
    void showWrite();
    void showRecord();
    void onRecorded();
    void saveCertificate();
    void saveCsv();
    void addressEdited();
    // Asks every question of an advance; true when each was answered yes.
    bool confirm(const QList<CalibrationAssistant::Question> &questions);
    void refuse(CalibrationAssistant::Refusal refusal);

    QList<std::function<void()>> m_texts;
    std::unique_ptr<CalibrationStore> m_store;
    std::unique_ptr<CalibrationAssistant> m_assistant;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_stepTitle = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_cancel = nullptr;

    // Sensor.
    QLineEdit *m_address = nullptr;
    QLineEdit *m_tag = nullptr;
    QLineEdit *m_operator = nullptr;
    QComboBox *m_pair = nullptr;
    QString m_tagAddress; // the address whose remembered tag the tag box was given
    // The two point pages share one layout; the current one is filled.
    struct PointPage {
        QLabel *instruction = nullptr;
        QLabel *raw = nullptr;
        RawTrend *trend = nullptr;
        QLabel *temperature = nullptr;
        QLabel *buffer = nullptr;
        QLabel *stability = nullptr;
        QLabel *settle = nullptr;
        QLabel *taken = nullptr;
        QPushButton *take = nullptr;
    };
    PointPage m_point[2];
    // Coefficient.
    QLabel *m_points = nullptr;
    QLabel *m_formula = nullptr;
    QLabel *m_coefficient = nullptr;
    QLabel *m_hint = nullptr;
    // Write and prove.
    QLabel *m_writeStatus = nullptr;
    QPushButton *m_retry = nullptr;
    QLineEdit *m_note = nullptr;
    // Record.
    QLabel *m_recordText = nullptr;
    QPushButton *m_certificate = nullptr;
    QPushButton *m_saveCsv = nullptr;
};
