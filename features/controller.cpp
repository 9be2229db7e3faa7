/*
 * Builds the serial port, the transport and the window's features over one shared set of fields,
 * then routes button clicks and list selections to the feature that handles them. The features
 * talk to the device through the same transport, and startup and polling also share its state.
 */
#include "features/controller.h"

// Members are constructed in their declaration order, so the class must declare m_port and m_view
// before m_transport, and m_transport before the features that take it or its state().
Controller::Controller(WindowFields &fields, SettingsFile settings, const PortNames &names,
                       QObject *parent)
    : QObject(parent), m_fields(fields), m_view(fields), m_transport(m_port, m_view),
      m_startup(fields, m_port, m_transport.state(), std::move(settings)),
      m_measurement(fields, m_transport), m_polling(fields, m_measurement, m_transport.state()),
      m_calibration(fields, m_transport), m_address(fields, m_transport)
{
    m_port.setObjectName(QStringLiteral("MSComm1"));
    m_port.setPortNames(names);
}

void Controller::load() { m_startup.load(); }

bool Controller::click(const Control &button)
{
    // Indexed buttons must match by index too: cmdREAD(0) or cmdSet(3) falls through to false.
    const QString &n = button.name;
    if (n == QLatin1String("cmdCom"))
        m_startup.saveSettings();
    else if (n == QLatin1String("comDoOnce"))
        m_measurement.query();
    else if (n == QLatin1String("cmdOneM"))
        m_polling.start();
    else if (n == QLatin1String("cmdStopOnce"))
        m_polling.stop();
    else if (n == QLatin1String("cmdREADS"))
        m_calibration.readCoefficient();
    else if (n == QLatin1String("cmdREAD") && (button.index == 1 || button.index == 2))
        m_calibration.readPoint(button.index);
    else if (n == QLatin1String("cmdSet") && button.index >= 0 && button.index <= 2)
        m_calibration.writeParameter(button.index);
    else if (n == QLatin1String("cmdCuaF"))
        m_calibration.computeCoefficient();
    else if (n == QLatin1String("cmdReadAdd"))
        m_address.readAddress();
    else if (n == QLatin1String("cmdChangeID"))
        m_address.changeAddress();
    else
        return false;
    // True means a handler was called, not that its request succeeded.
    return true;
}

void Controller::listSelected(const Control &list)
{
    if (list.name == QLatin1String("Combo1"))
        m_startup.portSelected();
}
