#pragma once

#include "features/health/latencyhistogram.h"
#include "modbus/verdict.h"

#include <QMap>
#include <QtGlobal>

#include <array>

// The counter's name of a verdict: its machine word, "exception" for every exception.
QString counterName(VerdictKind kind);

// What one sensor's line gave over a stretch of time: the requests, every verdict the stream
// gave their replies (an exception by its code as well), the latency of every reply the sensor
// gave (sound, exception or late: from the request's last byte to the reply's first), and the
// few signs the diagnosis reads beside them. Its size is bounded whatever it counts.
struct HealthTally {
    // The signs that no verdict names alone.
    enum class Sign {
        Silent,          // a request whose wait ended with nothing heard but its echo
        EchoTaken,       // the request's own bytes judged as its reply: an echo not looked for
        EchoSpoilt,      // a reply with a wrong CRC or length to a request whose echo was taken
        Doubled,         // a second sound reply to a request already answered
        Stray,           // bytes between frames that answer no request (noise, a ringing line)
        AddressRead,     // a request to FA hex, which every sensor on the line answers
        AddressReadHurt, // a reply to it with a wrong CRC or length
    };

    qint64 requests = 0;
    QMap<quint8, qint64> exceptions; // by code; at most 256 entries
    LatencyHistogram latency;

    void countVerdict(const Verdict &verdict);
    void countSign(Sign sign) { ++m_signs[std::size_t(sign)]; }
    void merge(const HealthTally &other);

    qint64 count(VerdictKind kind) const { return m_verdicts[std::size_t(kind)]; }
    qint64 count(Sign sign) const { return m_signs[std::size_t(sign)]; }
    // Frames heard as replies, sound or not (the echo and the end marks are none).
    qint64 frames() const;
    // Replies with a wrong CRC or length.
    qint64 damaged() const { return count(VerdictKind::Crc) + count(VerdictKind::Length); }
    // Requests the sensor answered in their wait (sound or an exception), or after it (late).
    qint64 answered() const;
    // Sound replies for each request; none without requests.
    std::optional<double> soundRatio() const;

private:
    static constexpr std::size_t kKinds = std::size_t(VerdictKind::DeviceLost) + 1;
    static constexpr std::size_t kSigns = std::size_t(Sign::AddressReadHurt) + 1;
    std::array<qint64, kKinds> m_verdicts{};
    std::array<qint64, kSigns> m_signs{};
};
