#pragma once

#include "features/health/healthboard.h"

#include <QMetaObject>

#include <chrono>

class CommPort;
class Transport;

// The health of each sensor a run polled (health, poll --health): counted from the stream of
// exchanges while it lives, printed at the end as the table and each sensor's diagnosis, or
// with --json one object a sensor.
class HealthReport {
public:
    HealthReport(Transport &transport, const CommPort &port, std::chrono::seconds window);
    ~HealthReport();
    HealthReport(const HealthReport &) = delete;
    HealthReport &operator=(const HealthReport &) = delete;

    // Prints the report: JSON lines on stdout, or the text on stream. Returns the exit status
    // of the writes, and sets healthy to whether no sensor's diagnosis fired.
    int print(bool json, FILE *stream, bool &healthy) const;

private:
    const CommPort &m_port;
    HealthBoard m_board;
    QMetaObject::Connection m_feed;
};
