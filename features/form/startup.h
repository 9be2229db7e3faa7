#pragma once

#include "features/form/windowfields.h"
#include "modbus/transactionstate.h"
#include "serial/settingsfile.h"

#include <QCoreApplication>

class CommPort;

// The rate start-up sets on the line for a rate read from comm.set: 0 stands for 9600.
qint16 lineRate(qint16 savedRate);

// The port and rate start-up takes from a read of comm.set, for a program that opens the
// window's line without the window: the saved port when it is on the list (COM1 to COM16)
// and the saved rate as lineRate() reads it; COM4 at 19200, the values of the default file
// the program comes with, for what the file does not give (no file, a field that is not a
// number, a port off the list, a negative rate).
CommSettings portDefaults(const CommSettingsRead &saved);

// Start-up and the two port actions: picking a port in Combo1, and cmdCom ("保存设置").
// Only these open the port and set CommReady.
class Startup {
    Q_DECLARE_TR_FUNCTIONS(Startup)
public:
    Startup(WindowFields &fields, CommPort &port, TransactionState &state, SettingsFile settings);

    qint16 CommNum = 0;
    qint16 CommRate = 0;

    void load();         // the window's load event
    void portSelected(); // an entry of Combo1 selected
    void saveSettings(); // click of cmdCom
    void OpenOnComm();

    const SettingsFile &settingsFile() const { return m_settings; }

private:
    // The seed's box, with what failed below it.
    void startupFailed(const QString &why);
    // Why comm.set gave no port and rate: no file yet, or the file's own error with its path.
    QString unreadable(const CommSettingsRead &read) const;
    // Steps shared by both port actions: close, check an entry is chosen, take its number.
    bool takeSelectedPort();
    // Opens the port and runs OpenOnComm; true when the port is open afterwards.
    bool openPort();
    QString lineSettings() const;

    WindowFields &m_fields;
    CommPort &m_port;
    TransactionState &m_state;
    SettingsFile m_settings;
};
