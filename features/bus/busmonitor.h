#pragma once

#include "features/bus/heardframe.h"
#include "features/bus/monitorsummary.h"
#include "modbus/framesplitter.h"
#include "port/listenport.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

// A listen-only monitor of a line another master owns: the port opened to drive nothing, its
// bytes split into frames as they come, each told once with its wall-clock time and, for a
// reply to a register read, its values; the transactions and a summary by address. It never
// writes: it has no way to.
class BusMonitor : public QObject {
    Q_OBJECT
public:
    explicit BusMonitor(QObject *parent = nullptr);
    ~BusMonitor() override;

    ListenOpenError start(const QString &device, qint32 baud);
    // What is still held is told as it stands, and the port closed.
    void stop();
    bool isListening() const { return m_port.isOpen(); }
    QString device() const { return m_port.device(); }

    const MonitorSummary &summary() const { return m_summary; }

signals:
    void heard(const HeardFrame &frame);
    // Each request with what answered it, or nothing (the unit of a line's health).
    void transactionEnded(const BusTransaction &transaction);
    // The port went away; the monitor stopped.
    void lost(const QString &reason);

private:
    void take(const QList<BusFrame> &frames);
    void scheduleIdle();

    ListenPort m_port;
    std::unique_ptr<FrameSplitter> m_splitter;
    QTimer m_idle;
    MonitorSummary m_summary;
    qint64 m_wallStartMs = 0;
    qint64 m_steadyStartUs = 0;
    int m_utcOffsetS = 0;
    QHash<qint64, QByteArray> m_requests; // the requests still awaited, by seq
};
