#pragma once

#include "features/bus/busscan.h"
#include "features/bus/watch.h"

#include <QObject>

class Controller;

// The features that drive the window's line on their own, the bus scan and the watch, each
// taking the line from the controller's LineUse while it runs: the window's polling waits while
// either runs, and the watch waits while a scan (or the calibration assistant) has the line.
// One to a controller, which owns it; whoever puts the scan and the watch before the operator
// makes it and hands it to both.
class SensorBus : public QObject {
    Q_OBJECT
public:
    explicit SensorBus(Controller &controller);

    BusScan &scan() { return m_scan; }
    Watch &watch() { return m_watch; }
    Controller &controller() { return m_controller; }

private:
    void lineUseChanged();

    Controller &m_controller;
    BusScan m_scan;
    Watch m_watch;
};
