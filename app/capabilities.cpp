#include "app/capabilities.h"

#include "app/bus/scanwindow.h"
#include "app/bus/watchwindow.h"
#include "app/calibration/calibrationwindow.h"
#include "app/calibration/recordswindow.h"
#include "app/stream/datalogaction.h"
#include "app/stream/trafficwindow.h"
#include "app/trend/trendwindow.h"
#include "app/windowmenu.h"
#include "features/bus/sensorbus.h"
#include "features/form/controller.h"
#include "features/trend/trendrecorder.h"

#include <QDateTime>

void addCapabilities(WindowMenu &menu, Controller &c)
{
    menu.addWindow(QStringLiteral("actTraffic"), QStringLiteral("frmTraffic"),
                   [&c](QWidget *parent) { return new TrafficWindow(c.transport(), parent); });
    // The trend records from start-up, so it shows what came before it was opened; its rings
    // take memory only as readings come.
    auto *trend = new TrendRecorder(TrendRing::kDefaultCapacity, menu.mainWindow());
    trend->listen(c.transport());
    trend->setLine([&c] { return SensorNames::lineOf(c.MSComm1()); });
    QObject::connect(&c.MSComm1(), &LinePort::lost, trend,
                     [trend] { trend->lineGone(QDateTime::currentMSecsSinceEpoch()); });
    menu.addWindow(QStringLiteral("actTrend"), QStringLiteral("frmTrend"),
                   [trend](QWidget *parent) { return new TrendWindow(*trend, parent); });
    new DataLogAction(menu, c);
    menu.addWindow(QStringLiteral("actCalibrate"), QStringLiteral("frmCalibration"),
                   [&c](QWidget *parent) { return new CalibrationWindow(c, parent); });
    menu.addWindow(QStringLiteral("actRecords"), QStringLiteral("frmRecords"),
                   [](QWidget *parent) { return new RecordsWindow(parent); });
    // The scan and the watch share the line, and one bus keeps them apart.
    auto *bus = new SensorBus(c);
    menu.addWindow(QStringLiteral("actScan"), QStringLiteral("frmScan"),
                   [bus, &menu](QWidget *p) { return new ScanWindow(*bus, menu, p); });
    menu.addWindow(QStringLiteral("actWatch"), QStringLiteral("frmWatch"),
                   [bus](QWidget *p) { return new WatchWindow(*bus, p); });
}
