#pragma once

#include "features/form/windowfields.h"
#include "modbus/requestcycle.h"

#include <QByteArray>

#include <optional>

// Reading the sensor's bus address (cmdReadAdd) and changing it (cmdChangeID).
class DeviceAddress {
public:
    DeviceAddress(WindowFields &fields, RequestCycle &cycle);

    // allowance: the request's own; the window's 应答余量 without one.
    void readAddress(std::optional<Allowance> allowance = {});   // cmdReadAdd
    void changeAddress(std::optional<Allowance> allowance = {}); // cmdChangeID
    void decode(const SendBuf &request, const QByteArray &RecvBuf, Readings &readings);

private:
    // The address change from its two boxes; shows the message of a refused box.
    std::optional<Request> buildChange();

    WindowFields &m_fields;
    RequestCycle &m_cycle;
};
