#pragma once

#include "features/windowfields.h"
#include "modbus/transaction.h"
#include "serial/settingsfile.h"

class CommPort;

// Start-up and the two port actions: picking a port in Combo1, and cmdCom ("保存设置").
// Only these open the port and set CommReady.
class Startup {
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
    void startupFailed();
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
