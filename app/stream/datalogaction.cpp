/*
 * Turns one menu entry into the switch of the data log. toggle() starts or stops the log, and the
 * log's loggingChanged signal brings the entry and the window title up to date through
 * showState(). Failures reach the operator along two ways: those returned by start() and stop() at
 * once, those met while logging through the queued failed signal.
 */
#include "app/stream/datalogaction.h"

#include "app/messageseam.h"
#include "app/windowmenu.h"
#include "features/form/controller.h"
#include "features/form/fieldvalues.h"
#include "features/form/windowtexts.h"

#include <QAction>
#include <QWidget>

// The menu must have an actLog entry, as the pointer is dereferenced here. The main window becomes
// the QObject parent and so deletes this object.
DataLogAction::DataLogAction(WindowMenu &menu, Controller &c)
    : QObject(menu.mainWindow()), m_action(*menu.action(QStringLiteral("actLog"))),
      m_window(*menu.mainWindow()), m_controller(c), m_title(m_window.windowTitle())
{
    m_log.listen(c.transport());
    // Holds the controller by reference, so it must outlive the log's use of this function.
    m_log.setLine([&c] { return SensorNames::lineOf(c.MSComm1()); });
    m_action.setEnabled(true);
    connect(&m_action, &QAction::triggered, this, &DataLogAction::toggle);
    connect(&m_log, &DataLog::loggingChanged, this, &DataLogAction::showState);
    // Queued: the box waits until the stream's listeners have returned.
    connect(&m_log, &DataLog::failed, this, &DataLogAction::showFailure, Qt::QueuedConnection);
    // The window's new caption, and the entry in the new language.
    connect(&menu, &WindowMenu::retranslated, this, [this] {
        // Counts on the caption having been set afresh: read with the recording mark still on it,
        // the title would gain a second one.
        m_title = m_window.windowTitle();
        showState(m_log.isLogging());
    });
    showState(false);
}

QString DataLogAction::suggestedPath() const
{
    const int address = byteFloorOr0(m_controller.fields(), Controls::txtStationID);
    return ::suggestedPath(QString::number(address), QStringLiteral("csv"));
}

void DataLogAction::toggle()
{
    if (m_log.isLogging()) {
        if (const WriteError e = m_log.stop(); !e.ok())
            showFailure(e);
        return;
    }
    // The last argument marks the file as one to continue, so picking an existing log raises no
    // question about replacing it.
    const QString path =
        askSaveFile(&m_window, tr("开始记录"), suggestedPath(), tr("CSV 文件 (*.csv)"), true);
    if (path.isEmpty())
        return;
    if (const WriteError e = m_log.start(path); !e.ok())
        showMessage(&m_window,
                    Message{tr("数据记录未能开始：%1\n%2").arg(path, e.reason), {}, true});
}

void DataLogAction::showState(bool logging)
{
    m_action.setText(logging ? tr("停止记录(&L)") : tr("开始记录(&L)…"));
    m_action.setToolTip(logging ? tr("正在记录到 %1").arg(m_log.path())
                                : tr("把每次测量记录到一个 CSV 文件"));
    // Built from the kept title, not the one on show, so repeated calls never pile up marks.
    m_window.setWindowTitle(logging ? m_title + tr(" ● 记录中") : m_title);
}

void DataLogAction::showFailure(const WriteError &error)
{
    showMessage(&m_window, Message{WindowTexts::kLogStopped().arg(error.path, error.reason),
                                   {},
                                   true,
                                   &WindowTexts::kLogStopped});
}
