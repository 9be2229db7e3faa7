#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Maps the window's port numbers (COM1 ... COM16) onto devices of this machine.
// Default: COMn is /dev/ttyS<n-1>. PHCAL_COMn=/dev/ttyUSB0 in the environment, or an
// explicit mapping ("COM4=/dev/ttyUSB0", as given with --port), names another device.
class PortNames {
public:
    // Reads PHCAL_COM1 ... PHCAL_COM255 from the environment.
    static PortNames fromEnvironment();

    // "COMn=PATH"; false when the text is not of that form.
    bool addMapping(const QString &mapping);
    void setDevice(int number, const QString &device) { m_devices.insert(number, device); }

    QString device(int number) const;

    // Consumes every "--port COMn=PATH" (and "--port=COMn=PATH") from args, adding mappings.
    // Returns an error text for a malformed mapping, or empty.
    QString takeFromArguments(QStringList &args);

private:
    QMap<int, QString> m_devices;
};
