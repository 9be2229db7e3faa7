#include "app/capabilities.h"

#include "app/mainwindow.h"
#include "app/trafficwindow.h"

void addCapabilities(WindowMenu &menu, MainWindow &window)
{
    Controller &c = window.controller();
    menu.addWindow(QStringLiteral("actTraffic"), QStringLiteral("frmTraffic"),
                   [&c](QWidget *parent) { return new TrafficWindow(c.transport(), parent); });
}
