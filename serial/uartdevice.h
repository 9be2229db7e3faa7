#pragma once

#include <QString>

// Whether a device is a UART, whose bytes cross a real line at its rate (ttyS*, ttyUSB*,
// ttyACM* and the like), found by the name it has or, for a link such as
// /dev/serial/by-id/..., the name it points to. Pseudo-terminals are not: they deliver a
// write at once, however slowly it was paced.
bool isUartDevice(const QString &device);
