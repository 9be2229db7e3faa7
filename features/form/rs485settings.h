#pragma once

#include "serial/rs485.h"

class CommPort;
class QSettings;

// The window's RS-485 direction control, per port, kept in its settings (rs485/COMn, as
// rs485From() reads it), never in comm.set; a port without one is off.
Rs485Setting rs485SettingOf(const QSettings &settings, int commPort);
void keepRs485Setting(QSettings &settings, int commPort, const Rs485Setting &setting);
// The port takes each port's setting from the window's settings as it opens.
void followRs485Settings(CommPort &port);
