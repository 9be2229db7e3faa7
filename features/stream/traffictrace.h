#pragma once

#include "files/linefile.h"

#include <QObject>

class Transport;

// The traffic history of a run as CSV (time,direction,latency_ms,bytes,verdict), one line per
// frame of the stream of exchanges as it comes. A write that fails stops the trace and says
// why; the line is never held up.
class TrafficTrace : public QObject {
    Q_OBJECT
public:
    explicit TrafficTrace(Transport &transport, QObject *parent = nullptr);

    // Opens the file ("-": standard output) as LineFile does: a trace of the same header is
    // appended to, another file refused.
    WriteError open(const QString &path);
    // Closes it; what the system reports only now.
    WriteError close() { return m_file.close(); }
    QString path() const { return m_file.path(); }

signals:
    // The trace stopped because a write failed.
    void failed(const WriteError &error);

private:
    LineFile m_file;
};
