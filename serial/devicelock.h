#pragma once

#include "serial/commerror.h"

#include <QString>

// The device's own lock (flock on a descriptor of its own), taken before the port opens: a
// second name for the same device (a by-id link) or another program that locks with flock
// (picocom, pyserial) is refused, which QSerialPort's lock file (per path) and TIOCEXCL (which
// root passes) do not cover.
class DeviceLock {
public:
    DeviceLock() = default;
    ~DeviceLock() { release(); }
    DeviceLock(const DeviceLock &) = delete;
    DeviceLock &operator=(const DeviceLock &) = delete;

    // DeviceBusy when someone holds it; why the device cannot be opened otherwise.
    CommError take(const QString &device);
    void release();

private:
    int m_fd = -1;
};
