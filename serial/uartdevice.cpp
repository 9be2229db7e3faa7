/*
 * Follows a device's links to their end and tells a UART by the final file name alone, without
 * opening the device.
 */
#include "serial/uartdevice.h"

#include <QFileInfo>

bool isUartDevice(const QString &device)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(target.isEmpty() ? device : target).fileName();
    // 8250 and USB adapters, CDC ACM, and the SoC UARTs of ARM boards.
    static const char *const kPrefixes[] = {"ttyS",   "ttyUSB", "ttyACM", "ttyAMA", "ttymxc",
                                            "ttySAC", "ttyO",   "ttyTHS", "ttyMSM", "ttyXR"};
    for (const char *prefix : kPrefixes) {
        const QLatin1String p(prefix);
        // A digit must follow the prefix: ttyS0 passes, while ttySAC0 fails "ttyS" and passes by
        // "ttySAC".
        if (name.startsWith(p) && name.size() > p.size() && name.at(p.size()).isDigit())
            return true;
    }
    return false;
}
