#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The lock file QSerialPort takes for a device (LCK..NAME in the first lock folder it may use,
// /var/lock on Debian), and the process it names. Another program's open of the device is
// refused while it is there; a lock whose process is gone is taken over by QSerialPort where
// the folder lets this user remove it (in the sticky /run/lock only its owner and root may).
struct PortLockFile {
    QString path;              // the lock file, its real path; empty when there is none
    std::optional<qint64> pid; // the process it names, when it names one
    bool processGone = false;  // no process has that number any more

    // The lock file of a device as QSerialPort finds it.
    static PortLockFile of(const QString &device);
    // Left by a process that is gone.
    bool stale() const { return !path.isEmpty() && pid && processGone; }
};
