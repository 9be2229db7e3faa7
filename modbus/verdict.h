#pragma once

#include "modbus/sendbuf.h"

#include <QByteArray>
#include <QString>

// What a receive event's bytes are, judged against the request they answer.
enum class VerdictKind {
    Sound,      // the awaited reply, whole and addressed to us
    Crc,        // its last two bytes are not the CRC of the others
    Address,    // from another address than the request's
    Function,   // another function code than the request's
    Length,     // a sound frame of another length or byte count
    Exception,  // a Modbus exception reply (function + 80 hex) with a sound CRC
    Unexpected, // no request awaited a reply, or its reply was already taken
};

struct Verdict {
    VerdictKind kind = VerdictKind::Unexpected;
    quint8 exceptionCode = 0; // for Exception

    bool sound() const { return kind == VerdictKind::Sound; }
    // The machine word of files and scripts: ok, crc, address, function, length,
    // exception:02, unexpected.
    QString word() const;
    bool operator==(const Verdict &other) const = default;
};

// The Modbus name of an exception code, in English ("illegal data address"); others by number.
QString exceptionName(quint8 code);

// What the request awaits of its reply, by its function code: a register read (2 N + 5 bytes),
// the address read (6 bytes, from any address when sent to FA hex), or the echo of a write.
enum class ReplyShape { RegisterRead, AddressRead, WriteEcho };
ReplyShape replyShape(const SendBuf &request);
// The bytes the receive event awaits: with the CRC for reads, without it for a write's echo.
int awaitedLength(const SendBuf &request);

// The verdict of one receive event's bytes as the reply to request. A write's echo is judged on
// bytes 0 to 5; its two CRC bytes, when they are there, must be the request's too.
Verdict judgeReply(const SendBuf &request, const QByteArray &reply);

// Whether bytes, buffered when the line fell silent, are a whole exception reply to request.
bool isExceptionReply(const SendBuf &request, const QByteArray &bytes);

// The verdict of the two CRC bytes that follow a write's echo.
Verdict judgeEchoCrc(const SendBuf &request, const QByteArray &tail);
