#pragma once

#include "features/health/diagnosis.h"
#include "features/health/sensorhealth.h"
#include "features/health/sensorkey.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// The health table, one row a sensor, as the command-line tool prints it and the bus
// monitor's summary shows it: port, rate, address, requests, sound replies since the start and
// in the last minute, latency p50, p99 and max, and the diagnosis in a word.
class HealthTable {
    Q_DECLARE_TR_FUNCTIONS(HealthTable)
public:
    static QStringList columns();
    static QStringList row(const SensorKey &key, const SensorHealth &health,
                           const Diagnosis &diagnosis, qint64 nowNs);
    // healthy, "too few", or the rules that fired, by name.
    static QString state(const Diagnosis &diagnosis);
    // The rows under the header, each column as wide as its widest cell, two blanks apart.
    static QStringList aligned(const QStringList &header, const QList<QStringList> &rows);
};
