#pragma once

#include "modbus/reading.h"
#include "modbus/verdict.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// One frame on the line, as the stream of exchanges publishes it: every request written and
// every reply received; also the line's own events (Link: no bytes, the verdict link-up or
// link-down for a network port's connection, lost when the device or connection went away).
struct Exchange {
    enum class Direction { Tx, Rx, Link };

    Direction direction = Direction::Tx;
    qint64 steadyNs = 0; // monotonic clock, for intervals
    qint64 wallMs = 0;   // milliseconds since the epoch, UTC
    int utcOffsetS = 0;  // the local clock's offset at that moment, for ISO 8601 times
    QByteArray bytes;
    qint16 cmdType = 0; // the kind of reply the request awaits (TransactionState::CmdType)
    SendBuf request{};  // the request this frame is or answers; all zero when none
    // Rx only: the verdict, the time since its request's write (none when no request
    // awaited it), and the readings a sound reply gave. A record with no bytes and the
    // verdict none (VerdictKind::NoReply) is the end mark of a request that got no sound
    // reply: latencyMs is then how long it was waited for.
    std::optional<Verdict> verdict;
    std::optional<double> latencyMs;
    Readings readings;
    // Link: why the line went down, as the port said ("the device went away ...").
    QString note;
    // An end mark after which the same request is written again (a retry): its query goes on.
    bool retried = false;

    bool isTx() const { return direction == Direction::Tx; }
    bool isLink() const { return direction == Direction::Link; }
    // The end mark of a request that got no sound reply.
    bool isNoReplyMark() const { return verdict && verdict->kind == VerdictKind::NoReply; }
    // Whether this record ends its request's transaction: its sound reply, an exception, or
    // the end mark. Unsound frames before it are kept, the wait going on.
    bool endsTransaction() const
    {
        return verdict && (verdict->sound() || verdict->kind == VerdictKind::Exception ||
                           verdict->kind == VerdictKind::NoReply);
    }
    std::optional<Reading> reading(Reading::Quantity quantity) const
    {
        return readingOf(readings, quantity);
    }
};
