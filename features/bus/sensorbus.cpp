/*
 * Ties the scan and the watch to the controller's line use: their start and end signals take and
 * release the line, and a change of use suspends or resumes the watch.
 */
#include "features/bus/sensorbus.h"

#include "features/form/controller.h"

SensorBus::SensorBus(Controller &controller)
    : QObject(&controller), m_controller(controller),
      m_scan(controller.transport(), controller.MSComm1()),
      m_watch(controller.transport(), controller.MSComm1())
{
    LineUse &use = controller.lineUse();
    using User = LineUse::User;
    connect(&m_scan, &BusScan::started, &use, [&use] { use.take(User::Scan); });
    connect(&m_scan, &BusScan::finished, &use, [&use] { use.letGo(User::Scan); });
    connect(&m_watch, &Watch::started, &use, [&use] { use.take(User::Watch); });
    connect(&m_watch, &Watch::stopped, &use, [&use] { use.letGo(User::Watch); });
    connect(&use, &LineUse::changed, this, &SensorBus::lineUseChanged);
    // Sets the watch by the line's present use, without waiting for the first change.
    lineUseChanged();
}

void SensorBus::lineUseChanged()
{
    // Both calls return at once when nothing changes, so repeated signals do no harm.
    if (m_controller.lineUse().mayWatch())
        m_watch.resume();
    else
        m_watch.suspend();
}
