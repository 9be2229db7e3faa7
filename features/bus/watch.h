#pragma once

#include "features/sensor/sensorid.h"
#include "modbus/exchange.h"
#include "modbus/transport.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class CommPort;

// One sensor of the watch and what it gave last.
struct WatchedSensor {
    SensorId sensor;           // its port, the rate it is read at, its address
    QString tag;               // from the calibration records, empty when none names it
    std::optional<Reading> ph; // the last one read; none before the first
    std::optional<Reading> temperature;
    QDateTime lastSound;           // the time of its last sound reply; invalid before the first
    quint64 replies = 0;           // sound replies
    quint64 failures = 0;          // reads without a sound reply in time
    bool stale = false;            // the last read got none: pH and temperature are older
    std::optional<double> replyMs; // the time its last sound reply took
};

// The watch of several sensors on the window's port: every period, one round reads each
// sensor on that port in turn (function 3, registers 0 to 3: pH and temperature), each waiting
// no longer than the line needs; a sensor on another port waits until the window is on it
// again. As fast as the line allows, a round begins as soon as the last one ends, and each read
// as soon as the last one ended. A sensor at another rate than the port's is read at its own, and
// the port is back at its settings after every round. Each read is a measurement exchange of the
// stream with its sensor's address, so the trend and the data log take it as any reading.
class Watch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultPeriod{1000};
    static constexpr std::chrono::milliseconds kShortestPeriod{50};
    // The period of a watch as fast as the line allows: each round begins as the last ends.
    static constexpr std::chrono::milliseconds kAsFastAsTheLineAllows{0};
    static constexpr std::chrono::milliseconds kDefaultAllowance{20};
    // The tag of a sensor, from the calibration records.
    using TagLookup = std::function<QString(const SensorId &sensor)>;

    Watch(Transport &transport, CommPort &port, QObject *parent = nullptr);

    // Adds the sensor; one already watched keeps its row. Index of its row.
    int add(const SensorId &sensor);
    void remove(const SensorId &sensor);
    // Whether the sensor is on the window's port now, and so read in the rounds.
    bool onPort(const WatchedSensor &sensor) const;
    const QList<WatchedSensor> &sensors() const { return m_sensors; }
    void setTagLookup(TagLookup lookup);
    bool hasTagLookup() const { return bool(m_tagLookup); }

    // From kShortestPeriod, or kAsFastAsTheLineAllows.
    void setPeriod(std::chrono::milliseconds period);
    std::chrono::milliseconds period() const { return m_period; }
    void setAllowance(std::chrono::milliseconds allowance) { m_allowance = allowance; }

    // False when no sensor is watched or the port is closed.
    bool start();
    void stop();
    bool running() const { return m_running; }
    // Held off while another feature has the line (a scan); the rounds go on when resumed.
    void suspend();
    void resume();
    bool suspended() const { return m_suspended; }

signals:
    void started();
    void stopped();
    void sensorsChanged(); // a row added or removed
    void sensorUpdated(int row);
    void suspendedChanged();
    // A round begins.
    void roundStarting();

private:
    // The interval of the timer that begins the rounds.
    std::chrono::milliseconds roundTimer() const;
    void beginRound();
    void readNext();
    void onFinished();
    int rowOf(const SensorId &sensor) const;
    void endRead(const Exchange *sound);
    void endRound();

    Transport &m_transport;
    CommPort &m_port;
    QList<WatchedSensor> m_sensors;
    TagLookup m_tagLookup;
    std::chrono::milliseconds m_period = kDefaultPeriod;
    std::chrono::milliseconds m_allowance = kDefaultAllowance;
    bool m_running = false;
    bool m_suspended = false;
    bool m_inRound = false;
    QList<SensorId> m_roundSensors; // the sensors of this round, read in this order
    int m_next = 0;                 // the one read now
    Reply *m_reply = nullptr;       // the read awaited
    QString m_roundSettings;        // the port's settings when the round began
    QTimer m_rounds;
};
