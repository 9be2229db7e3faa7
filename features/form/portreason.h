#pragma once

#include <QCoreApplication>
#include <QString>

class CommPort;

// Why the window's port is closed, in the interface's language: the device named and what to
// check, in the port's own words (never the system's). Empty while the port is open.
class PortReason {
    Q_DECLARE_TR_FUNCTIONS(PortReason)
public:
    explicit PortReason(const CommPort &port) : m_port(port) {}

    QString text() const;
    // The port went away (unplugged, the connection closed); a port action forgets it.
    void setLost(bool lost) { m_lost = lost; }

private:
    const CommPort &m_port;
    bool m_lost = false;
};
