#pragma once

#include "features/bus/busscan.h"
#include "features/bus/watch.h"
#include "features/form/pollingpause.h"

#include <QObject>

class Controller;

// The features that drive the window's line on their own, the bus scan and the watch, kept
// from running over each other: the window's polling is held off while either runs, and the
// watch waits while a scan has the line. One to a controller, which owns it; whoever puts the
// scan and the watch before the operator makes it and hands it to both.
class SensorBus : public QObject {
    Q_OBJECT
public:
    explicit SensorBus(Controller &controller);

    BusScan &scan() { return m_scan; }
    Watch &watch() { return m_watch; }
    PollingPause &pollingPause() { return m_pause; }
    Controller &controller() { return m_controller; }

private:
    Controller &m_controller;
    PollingPause m_pause;
    BusScan m_scan;
    Watch m_watch;
};
