#pragma once

#include "features/form/calibration.h"
#include "features/form/deviceaddress.h"
#include "features/form/fieldslinkview.h"
#include "features/form/lineuse.h"
#include "features/form/measurement.h"
#include "features/form/polling.h"
#include "features/form/portreason.h"
#include "features/form/startup.h"
#include "features/form/windowfields.h"
#include "features/health/linehealth.h"
#include "modbus/requestcycle.h"
#include "modbus/transport.h"
#include "port/commport.h"

#include <QObject>

// Everything behind the window: the serial port component, the transport and the
// features, wired to the window's events. The Qt window and the headless form both
// drive one of these.
class Controller : public QObject {
    Q_OBJECT
public:
    Controller(WindowFields &fields, SettingsFile settings, const PortNames &names,
               QObject *parent = nullptr);

    // The window's load event.
    void load();
    // A click of a button, by its control name ({"cmdREAD", 2}). False for a control
    // without a click handler. allowance: what the request it sends is allowed, when the
    // clicker gives its own (the window's 应答余量 otherwise).
    bool click(const Control &button, std::optional<Allowance> allowance = {});
    // An entry of a list selected by the operator.
    void listSelected(const Control &list);

    WindowFields &fields() { return m_fields; }
    CommPort &MSComm1() { return m_port; }
    // The line client every user of the line writes through.
    Transport &transport() { return m_transport; }
    // The window's request/reply cycle on it.
    RequestCycle &cycle() { return m_cycle; }
    TransactionState &state() { return m_cycle.state(); }
    Startup &startup() { return m_startup; }
    Measurement &measurement() { return m_measurement; }
    Polling &polling() { return m_polling; }
    // Who besides the window's buttons may use the line now.
    LineUse &lineUse() { return m_lineUse; }
    Calibration &calibration() { return m_calibration; }
    // The health of each sensor on the line, counted from start-up.
    LineHealth &health() { return m_health; }
    // Why the port is closed; empty while it is open.
    QString closedReason() const { return m_reason.text(); }

signals:
    // Start-up, a port picked or 保存设置 ran: the port may be another, at another rate.
    void portActionDone();

private:
    // After a port action: the link's state from the port as it is now.
    void portActionRan();
    // A request of the window's ended with nothing in time, or the port went away.
    void onEnded(const TransactionResult &result);
    void onLost();

    WindowFields &m_fields;
    CommPort m_port;
    PortReason m_reason{m_port};
    FieldsLinkView m_view;
    Transport m_transport;
    RequestCycle m_cycle;
    LineUse m_lineUse;
    Startup m_startup;
    Measurement m_measurement;
    Polling m_polling;
    Calibration m_calibration;
    DeviceAddress m_address;
    LineHealth m_health{m_transport, m_port};
};
