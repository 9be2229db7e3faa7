#include "app/capabilities.h"

#include "app/mainwindow.h"
#include "app/scanwindow.h"
#include "app/trafficwindow.h"
#include "app/watchwindow.h"
#include "features/sensorbus.h"

void addCapabilities(WindowMenu &menu, MainWindow &window)
{
    Controller &c = window.controller();
    menu.addWindow(QStringLiteral("actTraffic"), QStringLiteral("frmTraffic"),
                   [&c](QWidget *parent) { return new TrafficWindow(c.transport(), parent); });
    menu.addWindow(QStringLiteral("actScan"), QStringLiteral("frmScan"), [&c, &menu](QWidget *p) {
        return new ScanWindow(SensorBus::of(c), menu, p);
    });
    menu.addWindow(QStringLiteral("actWatch"), QStringLiteral("frmWatch"),
                   [&c](QWidget *p) { return new WatchWindow(SensorBus::of(c), p); });
}
