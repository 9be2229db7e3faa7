#pragma once

#include <QString>

#include <chrono>

// How long a USB serial adapter holds received bytes back before it hands them on (its
// latency timer, 16 ms by default on the common FTDI chips), as the kernel shows it in
// <sysfs>/bus/usb-serial/devices/<tty>/latency_timer; zero for a device that has none. The
// sysfs root is /sys, or PHCAL_SYSFS_ROOT where the tests lay out one of their own.
std::chrono::milliseconds usbLatencyTimer(const QString &device);
// That file's path for device (a link such as /dev/serial/by-id/... followed), whether or not
// it is there; empty when device names no tty.
QString usbLatencyTimerPath(const QString &device);
