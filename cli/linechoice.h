#pragma once

#include "cli/arguments.h"
#include "serial/portnames.h"
#include "serial/settingsfile.h"

// The line a run of phcal-cli uses: the port and rate of the command line, else those kept in
// comm.set as the window's start-up takes them; the port's device from --device, --port
// COMn=PATH or the environment's mappings.
struct LineChoice {
    SettingsFile settings = SettingsFile::forApplication();
    int commNum = 0;
    int commRate = 0;
    PortNames names;
    // A FIFO, a device or a socket stands where comm.set should be: said, and the run ends
    // with exit 2.
    bool refused = false;

    QString device() const { return names.device(commNum); }
    // "COM4 (/dev/ttyUSB0)".
    QString label() const;
};

// With verbose, a comm.set that cannot be read is noted with what is used instead; one that is
// no file at all is noted always, and refused.
LineChoice chooseLine(const Arguments &args);
