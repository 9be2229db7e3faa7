#pragma once

#include "features/health/diagnosis.h"
#include "features/health/healthboard.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <chrono>

class CommPort;
class Transport;

// The health of every sensor on the window's line, counted from start-up: every record of its
// transport's stream (the window's requests and polling, the watch, the scan, the assistant),
// named by the port and rate the line has then. The judging window is kept in the window's
// settings (health/windowS).
class LineHealth : public QObject {
    Q_OBJECT
public:
    LineHealth(Transport &transport, const CommPort &port, QObject *parent = nullptr);

    const HealthBoard &board() const { return m_board; }
    // The sensor at address on the line as it is now.
    SensorKey sensorAt(quint8 address) const;
    Diagnosis diagnosis(const SensorKey &key) const;
    // "最近 1 分钟正确率 98.5 %": the sensor's sound replies in the last minute; empty before any
    // request in it.
    QString lastMinuteLine(const SensorKey &key) const;

    void setWindow(std::chrono::seconds window);
    std::chrono::seconds window() const { return m_board.window(); }
    // The sensor's counters back to zero: its line is judged from now on.
    void reset(const SensorKey &key);

signals:
    void wasReset(const SensorKey &key);

private:
    const CommPort &m_port;
    HealthBoard m_board;
};
