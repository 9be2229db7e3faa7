#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <random>

// Misbehaviour on purpose, applied to a reply the sensor would send:
//   drop      no reply at all
//   truncate  only a prefix of the reply (1 .. n-1 bytes)
//   garble    one byte after the first three flipped (length and header stay, the CRC fails)
//   extra     1 to 4 bytes appended
//   delay     the whole reply later by delayMs
//   silent    no reply to this and the next silentLength - 1 requests
//   lead-byte a stray byte (00 or FF, a driver enabling on the line) 4 characters before the
//             reply
//   crc-late  the reply's CRC 1 ms after the rest, and wrong
//   busy      the exception 06 (server device busy) instead of the reply
//   acknowledge the exception 05 (acknowledge: accepted, still working) instead of the reply
// (truncate keeps truncateLength bytes when that is set, a random prefix otherwise)
// and, on a network listener, faults of the connection, which the listener plays:
//   close         the connection closed after a part of the reply
//   half-open     no reply, now or later, on this connection, which stays open
//   mbap-protocol the reply's MBAP header with protocol id 1 (Modbus TCP)
//   mbap-length   its MBAP length one more than the frame has (Modbus TCP)
//   gateway-0a    the gateway's exception 0A, path unavailable (Modbus TCP)
//   gateway-0b    the gateway's exception 0B, target device failed to respond (Modbus TCP)
// Each kind fires with a probability per reply, or for the next N replies (a count, which is
// used up before the probability is drawn). At most one kind touches a reply, taken in the
// order above, and only a kind its carrier has. A manual silence (setSilent) answers nothing at
// all and counts as silent.
class Faults {
public:
    enum class Kind {
        Drop,
        Truncate,
        Garble,
        Extra,
        Delay,
        Silent,
        Close,
        HalfOpen,
        MbapProtocol,
        MbapLength,
        Gateway0A,
        Gateway0B,
        LeadByte,
        CrcLate,
        Busy,
        Acknowledge,
    };
    static constexpr int kKinds = 16;
    // What carries the reply: the serial line, RTU frames over TCP, or Modbus TCP.
    enum class Carrier { Line, RtuOverTcp, ModbusTcp };

    struct Outcome {
        QByteArray bytes; // what goes on the line; empty for no reply
        int extraDelayMs = 0;
        QByteArray lead;     // before the reply, with a pause of 4 characters between
        int tailDelayMs = 0; // the reply's last two bytes this much later than the rest
        std::optional<Kind> kind;
    };

    explicit Faults(quint32 seed = 1);

    static std::optional<Kind> kindFromName(const QString &name);
    static QString name(Kind kind);

    void setProbability(Kind kind, double p) { m_settings[index(kind)].probability = p; }
    void setCount(Kind kind, int n) { m_settings[index(kind)].count = qMax(0, n); }
    void setDelayMs(int ms) { m_delayMs = qMax(0, ms); }
    void setTruncateLength(int n) { m_truncateLength = qMax(0, n); }
    void setSilentLength(int n) { m_silentLength = qMax(1, n); }
    void setSilent(bool on) { m_manualSilent = on; }
    bool silent() const { return m_manualSilent; }
    // Every probability and count back to zero, a running silence ended.
    void off();

    // The kinds of the connection leave the bytes as they are and are named in kind: the
    // listener plays them.
    Outcome apply(const QByteArray &reply, Carrier carrier = Carrier::Line);
    static bool appliesTo(Kind kind, Carrier carrier);

    // Replies touched by each kind so far.
    quint64 injected(Kind kind) const { return m_injected[index(kind)]; }

private:
    struct Setting {
        double probability = 0;
        int count = 0;
    };
    static int index(Kind kind) { return int(kind); }
    bool fires(Kind kind);

    std::mt19937 m_rng;
    std::array<Setting, kKinds> m_settings{};
    std::array<quint64, kKinds> m_injected{};
    int m_delayMs = 50;
    int m_truncateLength = 0; // 0: a random prefix
    int m_silentLength = 10;
    int m_silentLeft = 0;
    bool m_manualSilent = false;
};
