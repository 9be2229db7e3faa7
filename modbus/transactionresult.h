#pragma once

#include "modbus/exchange.h"

#include <QString>
#include <QtGlobal>

// How one request's transaction ended: the one result every caller waits on.
struct TransactionResult {
    enum class Outcome {
        Sound,      // the awaited reply, sound and in time
        Exception,  // the sensor answered with a Modbus exception
        NoReply,    // nothing that was a frame came before the deadline
        Unsound,    // frames came, none sound: reply holds the last of them and why
        NotWritten, // the port refused the bytes (reason says why): nothing went on the line
        Aborted,    // given up by its sender (stopped, closed, gone) before it ended
    };

    Outcome outcome = Outcome::NoReply;
    SendBuf request{}; // as written, CRC included
    qint16 cmdType = 0;
    // Sound and Exception: the reply; Unsound: the last frame that came and its verdict;
    // NoReply: empty, or the gateway's exception (0A, 0B) that said the sensor gave nothing.
    Exchange reply;
    double waitedMs = 0; // from the write to the end
    // When its (last) try was written, for a record of a request that got no reply.
    qint64 writtenWallMs = 0;
    int writtenUtcOffsetS = 0;
    // The wait ended before its deadline: the window's next request went out, the caller
    // gave it up, or the port went away (lost).
    bool cutShort = false;
    bool lost = false;
    // NotWritten, or lost: the port's own words.
    QString reason;
    // NotWritten: a write on a port whose echo auto had not settled, and the read sent first
    // to settle it got no sound reply (the reason says so).
    bool echoUnknown = false;
    // The times its frame was written (retries included).
    int tries = 0;
    // Its wait ended without an answer and its request is written again: not its reply's end.
    bool retried = false;

    bool sound() const { return outcome == Outcome::Sound; }
    // A reply the sensor meant for it: sound, or an exception.
    bool answered() const { return outcome == Outcome::Sound || outcome == Outcome::Exception; }
};
