#pragma once

#include "features/bus/busscan.h"
#include "features/bus/watch.h"
#include "features/form/pollingpause.h"

#include <QObject>

class Controller;

// The features that drive the window's line on their own, the bus scan and the watch, made
// once per controller and kept from running over each other: the window's polling is held
// off while either runs, and the watch waits while a scan has the line.
class SensorBus : public QObject {
    Q_OBJECT
public:
    // The one of this controller, made on first use.
    static SensorBus &of(Controller &controller);

    BusScan &scan() { return m_scan; }
    Watch &watch() { return m_watch; }
    PollingPause &pollingPause() { return m_pause; }
    Controller &controller() { return m_controller; }

private:
    explicit SensorBus(Controller &controller);

    Controller &m_controller;
    PollingPause m_pause;
    BusScan m_scan;
    Watch m_watch;
};
