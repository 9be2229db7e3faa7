#pragma once

#include "features/health/sensorhealth.h"
#include "features/health/sensorkey.h"
#include "modbus/exchange.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

// The counters of every sensor the tool hears, fed with the records of the stream of exchanges
// (every request written, every frame judged, the end mark of a request left unanswered) of
// whatever sent them: the window's requests and polling, the watch, the scan, the assistant,
// the command-line tool, the bus monitor's pairs. A record's request names the sensor; a
// reply's latency is counted from the request's last byte to the reply's first, the line's
// time of both taken off at the port's rate.
class HealthBoard {
public:
    // Now on the clock of the stream's records (steady, ns).
    static qint64 nowNs();

    // One record of the stream of the port named port, at rate (none on a network port).
    void observe(const QString &port, std::optional<qint32> rate, const Exchange &record);

    // The judging window of every sensor, now and later.
    void setWindow(std::chrono::seconds window);
    std::chrono::seconds window() const
    {
        return std::clamp(m_window, SensorHealth::kShortestWindow, SensorHealth::kLongestWindow);
    }
    // Every sensor's counters, or one's, back to zero at nowNs.
    void reset(qint64 nowNs);
    void reset(const SensorKey &key, qint64 nowNs);

    // Those heard, in order of port, rate and address.
    QList<SensorKey> sensors() const;
    const SensorHealth *find(const SensorKey &key) const;

private:
    // A request's wait, as far as it went.
    struct Pending {
        qint64 writtenNs = 0;
        SendBuf request{};
        bool heard = false;     // a frame came that was not the echo
        bool answered = false;  // a sound reply came
        bool echoTaken = false; // its echo was judged as a reply
    };
    SensorHealth &sensor(const SensorKey &key, qint64 ns);
    void observeReply(const SensorKey &key, std::optional<qint32> rate, const Exchange &record);

    std::chrono::seconds m_window = SensorHealth::kDefaultWindow;
    std::map<SensorKey, SensorHealth> m_sensors;
    std::map<SensorKey, Pending> m_pending;
};
