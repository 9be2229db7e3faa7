#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Maps port numbers onto devices of this machine, COM1 to COM255 (of which the window's list
// and the command lines of phcal and phcal-cli offer COM1 to COM16).
// Default: COMn is /dev/ttyS<n-1>. PHCAL_COMn=/dev/ttyUSB0 in the environment, or an
// explicit mapping ("COM4=/dev/ttyUSB0", as given with --port), names another device: a path,
// or a network device (rtu+tcp://HOST:PORT, tcp://HOST[:PORT], see PortDevice).
class PortNames {
public:
    // The ports the window lists and --port accepts: COM1 to COM16.
    static constexpr int kListedPorts = 16;

    // Reads PHCAL_COM1 ... PHCAL_COM255 from the environment.
    static PortNames fromEnvironment();

    // "COMn=DEVICE", n from 1 to 255; false when the text is not of that form or DEVICE is a
    // network form that does not parse.
    bool addMapping(const QString &mapping);
    void setDevice(int number, const QString &device) { m_devices.insert(number, device); }

    QString device(int number) const;

private:
    QMap<int, QString> m_devices;
};
