#pragma once

#include "features/windowfields.h"

#include <QByteArray>

class Transport;

// Reading the sensor's bus address (cmdReadAdd) and changing it (cmdChangeID).
class DeviceAddress {
public:
    DeviceAddress(WindowFields &fields, Transport &transport);

    void readAddress();   // cmdReadAdd
    void changeAddress(); // cmdChangeID
    void decode(const QByteArray &RecvBuf);

private:
    WindowFields &m_fields;
    Transport &m_transport;
    bool m_lastWasChange = false; // which of the two requests the awaited reply answers
};
