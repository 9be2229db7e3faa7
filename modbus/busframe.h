#pragma once

#include "modbus/verdict.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// What a frame heard on a line another master owns is.
enum class FrameRole {
    Request,
    Reply,
    Exception, // a reply with function + 80 hex
    Noise,     // bytes that fit no frame
    Unknown,   // a frame of a function no table names, ended by silence or the next frame
};
// request, reply, exception, noise, unknown: the word of files and scripts.
QString roleWord(FrameRole role);

// One frame as a listener split it from the line's bytes. Times are the steady clock's, in
// microseconds, as well as the reads tell them: a read's last byte ended when the read came,
// the bytes before it one character time apart each.
struct BusFrame {
    qint64 seq = 0; // from 1, in line order
    FrameRole role = FrameRole::Noise;
    QByteArray bytes;
    qint64 firstUs = 0; // when its first byte began to cross
    qint64 lastUs = 0;  // when its last byte had crossed
    // ok, crc (a frame of its shape whose CRC fails), length (cut short), exception:NN,
    // unexpected (a sound reply no request heard asked for), noise.
    Verdict verdict;
    // For a reply or an exception: the request it answers, and the line's turnaround from
    // that request's last byte to this frame's first.
    std::optional<qint64> answers;
    std::optional<double> latencyMs;

    quint8 address() const { return bytes.isEmpty() ? 0 : quint8(bytes[0]); }
    // 0 for a frame shorter than two bytes.
    quint8 function() const { return bytes.size() < 2 ? 0 : quint8(bytes[1]); }
};

// One transaction of the line: a request and what answered it. This is the unit that counts
// a line's health per sensor (answered, exceptions, CRC faults, no answer, turnaround).
struct BusTransaction {
    BusFrame request;
    std::optional<BusFrame> reply; // none: the next request came, or the line fell silent
    // From the request's last byte to the reply's first; none without a reply.
    std::optional<double> latencyMs;
    // The reply's verdict: ok, exception:NN, crc, length; none (NoReply) without a reply.
    Verdict verdict;
};
