#pragma once

#include "features/health/diagnosis.h"
#include "features/health/sensorhealth.h"
#include "features/health/sensorkey.h"

#include <QJsonObject>

// One sensor's counters and diagnosis as the command-line tool prints them with --json:
//   port, device (the serial device or network URL; null when none), baud (none on a network
//   port), address; counters
//   (requests, one field a verdict word, exceptions by code); latency_ms (p50, p95, p99, max; null
//   with no reply); sound_ratio since the start and sound_ratio_last_minute (null with no request);
//   window_s, the judging window; healthy; diagnosis: a list of {rule, evidence, remedy}, empty for
//   a healthy sensor.
QJsonObject healthJson(const SensorKey &key, const SensorHealth &health, const Diagnosis &diagnosis,
                       qint64 nowNs, const QString &device = {});
