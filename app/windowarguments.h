#pragma once

#include "serial/portnames.h"

#include <QString>
#include <QStringList>

// The command line of the phcal window, after QApplication has taken Qt's own options.

// Takes every "--port COMn=PATH" and "--port=COMn=PATH" out of args into names. COMn is one
// of the window's list, COM1 to COM16, as phcal-cli's --port has it. Returns an error text
// for a mapping not of that form, or empty; a --port without "=" and every other argument
// stay in args for the caller.
QString takePortMappings(QStringList &args, PortNames &names);
