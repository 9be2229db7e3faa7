#pragma once

#include "features/stream/datalog.h"

#include <QObject>
#include <QString>

class Controller;
class QAction;
class QWidget;
class WindowMenu;

// 数据 → 开始记录… / 停止记录: asks for the file and starts the data log, or stops it. The entry
// says which it will do and, while logging, names the file in its tooltip; the main window's
// title gains "● 记录中" meanwhile. A write that fails stops the log with a message box naming
// the file and the reason, after the reply that failed it has been handled.
class DataLogAction : public QObject {
    Q_OBJECT
public:
    // The entry actLog of the main window's menu, logging the stream of c.
    DataLogAction(WindowMenu &menu, Controller &c);

    DataLog &log() { return m_log; }
    // The file the operator is offered: phcal-<address>-<date>-<time>.csv in the documents
    // folder, the address as the next query sends it.
    QString suggestedPath() const;

private:
    void toggle();
    void showState(bool logging);
    void showFailure(const WriteError &error);

    QAction &m_action;
    QWidget &m_window;
    Controller &m_controller;
    QString m_title; // the main window's own
    DataLog m_log;
};
