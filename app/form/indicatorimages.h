#pragma once

#include "modbus/linkview.h"

#include <QPixmap>

// The marks of the status indicator, 16 × 16: red for a closed port, yellow for a request on
// its way, green for a request written or a reply received.
QPixmap indicatorPixmap(Indicator state);
