#pragma once

#include "features/stream/linefile.h"

#include <QObject>

class Transport;

// The traffic history of a run as CSV (time,direction,latency_ms,bytes,verdict), one line per
// frame of the stream of exchanges as it comes. A write that fails stops the trace and keeps
// the reason; the line is never held up.
class TrafficTrace : public QObject {
    Q_OBJECT
public:
    explicit TrafficTrace(Transport &transport, QObject *parent = nullptr);

    // Opens the file ("-": standard output) and writes the header; false with error().
    bool open(const QString &path);
    bool failed() const { return !m_file.error().isEmpty(); }
    QString error() const { return m_file.error(); }
    QString path() const { return m_file.path(); }

private:
    LineFile m_file;
};
