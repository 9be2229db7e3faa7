/*
 * Turns a window name into a new capability window, handing each one just the parts it works on.
 * The exported function at the end forwards to the same maker, so a caller that finds it by name
 * gets the same windows as one that links to it directly. The windows are created on the given
 * parent.
 */
#include "app/capabilitywindows.h"

#include "app/bus/monitorwindow.h"
#include "app/bus/scanwindow.h"
#include "app/bus/watchwindow.h"
#include "app/calibration/calibrationwindow.h"
#include "app/calibration/recordswindow.h"
#include "app/form/linesettingswindow.h"
#include "app/stream/trafficwindow.h"
#include "app/trend/trendwindow.h"
#include "features/form/controller.h"

#include <QString>

// These names must match the window names in the entries table of addCapabilities; a name added
// only there gets null from here.
QWidget *makeCapabilityWindow(const QString &windowName, const CapabilityParts &parts,
                              QWidget *parent)
{
    if (windowName == QLatin1String("frmTraffic"))
        return new TrafficWindow(parts.traffic, parent);
    if (windowName == QLatin1String("frmTrend"))
        return new TrendWindow(parts.trend, parent);
    if (windowName == QLatin1String("frmCalibration"))
        return new CalibrationWindow(parts.controller, parent);
    if (windowName == QLatin1String("frmRecords"))
        return new RecordsWindow(parent);
    if (windowName == QLatin1String("frmScan"))
        return new ScanWindow(parts.bus, parts.menu, parent);
    if (windowName == QLatin1String("frmWatch"))
        return new WatchWindow(parts.bus, parent);
    if (windowName == QLatin1String("frmLineSettings"))
        return new LineSettingsWindow(parts.controller, parent);
    if (windowName == QLatin1String("frmMonitor"))
        return new MonitorWindow(parts.controller, parent);
    return nullptr;
}

// The windows library's one entry (kCapabilityEntry), found by name once it is loaded.
extern "C" Q_DECL_EXPORT QWidget *phcal_make_capability_window(const QString &windowName,
                                                               const CapabilityParts &parts,
                                                               QWidget *parent)
{
    // C linkage leaves the exported name unmangled, so it has to equal kCapabilityEntry letter for
    // letter.
    return makeCapabilityWindow(windowName, parts, parent);
}
