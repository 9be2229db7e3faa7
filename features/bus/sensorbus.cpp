#include "features/bus/sensorbus.h"

#include "features/form/controller.h"

SensorBus::SensorBus(Controller &controller)
    : QObject(&controller), m_controller(controller), m_pause(controller.polling()),
      m_scan(controller.transport(), controller.MSComm1()),
      m_watch(controller.transport(), controller.MSComm1())
{
    connect(&m_scan, &BusScan::started, this, [this] {
        m_pause.hold();
        m_watch.suspend();
    });
    connect(&m_scan, &BusScan::finished, this, [this] {
        m_watch.resume();
        m_pause.release();
    });
    connect(&m_scan, &BusScan::progressed, &m_pause, &PollingPause::enforce);
    connect(&m_watch, &Watch::started, &m_pause, &PollingPause::hold);
    connect(&m_watch, &Watch::stopped, &m_pause, &PollingPause::release);
    connect(&m_watch, &Watch::roundStarting, &m_pause, &PollingPause::enforce);
}
