#pragma once

#include "modbus/reading.h"
#include "modbus/verdict.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// One frame on the line, as the stream of exchanges publishes it: every request written and
// every reply received.
struct Exchange {
    enum class Direction { Tx, Rx };

    Direction direction = Direction::Tx;
    qint64 steadyNs = 0; // monotonic clock, for intervals
    qint64 wallMs = 0;   // milliseconds since the epoch, UTC
    int utcOffsetS = 0;  // the local clock's offset at that moment, for ISO 8601 times
    QByteArray bytes;
    qint16 cmdType = 0; // the kind of reply the request awaits (TransactionState::CmdType)
    SendBuf request{};  // the request this frame is or answers; all zero when none
    // Rx only: the verdict, the time since its request's write (none when no request
    // awaited it), and the readings a sound reply gave.
    std::optional<Verdict> verdict;
    std::optional<double> latencyMs;
    Readings readings;
    // Rx: the two CRC bytes after a write's echo, judged on their own and never decoded.
    bool echoCrc = false;

    bool isTx() const { return direction == Direction::Tx; }
    std::optional<Reading> reading(Reading::Quantity quantity) const
    {
        return readingOf(readings, quantity);
    }
};
