#pragma once

#include <QWidget>

class Controller;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// frmLineSettings: the line settings real adapters need, per port (lstPort): RS-485 direction
// control by the kernel (lstRs485: off, RTS on send, RTS after send; txtBeforeSend and
// txtAfterSend in ms), kept in the window's settings, never in comm.set. 应用 (cmdApply) keeps
// it, and sets it at once on the window's port when that is the one chosen; lblRs485 says what
// the open port made of it (a device that refuses it, with the device's reason).
class LineSettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit LineSettingsWindow(Controller &controller, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void showPort();
    void apply();
    void showState();

    Controller &m_controller;
    QLabel *m_portLabel;
    QComboBox *m_port;
    QLabel *m_modeLabel;
    QComboBox *m_mode;
    QLabel *m_beforeLabel;
    QSpinBox *m_before;
    QLabel *m_afterLabel;
    QSpinBox *m_after;
    QPushButton *m_apply;
    QLabel *m_state;
};
