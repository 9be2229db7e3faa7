#pragma once

#include "modbus/framesizes.h"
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
    // Kept in the stream and never believed:
    Echo,    // the request's own bytes, heard back by a two-wire adapter
    Noise,   // stray bytes before a sound frame (a driver enabling on the line)
    Early,   // a whole frame sooner than the request and a reply can cross the line
    Late,    // the sound reply to the last request, after its wait had ended
    NoReply, // no bytes: the request's wait ended without a sound reply
    // A network port's own, never handed on as a reply:
    MbapProtocol,     // a Modbus TCP header whose protocol id is not 0
    MbapLength,       // a Modbus TCP header whose length the frame does not have
    OtherTransaction, // a Modbus TCP reply to another request (an earlier one's, late)
    // The connection's ups and downs (no bytes):
    LinkUp,
    LinkDown,
    // The device or connection went away and the port closed (no bytes).
    DeviceLost,
    // The port refused a request's bytes: nothing went on the line (no bytes).
    NotWritten,
};

struct Verdict {
    VerdictKind kind = VerdictKind::Unexpected;
    quint8 exceptionCode = 0; // for Exception

    bool sound() const { return kind == VerdictKind::Sound; }
    // The machine word of files and scripts: ok, crc, address, function, length,
    // exception:02, unexpected, echo, noise, early, late, none, mbap-protocol, mbap-length,
    // transaction, link-up, link-down, lost, not-written.
    QString word() const;
    bool operator==(const Verdict &other) const = default;
};

// Whether a network port refused the frame before it could be judged (its header, another
// transaction's reply): a reply came, and was not believed.
bool isRefusal(VerdictKind kind);

// The Modbus name of an exception code, in English ("illegal data address"); others by number.
QString exceptionName(quint8 code);
// Whether an exception is a gateway's own (0A path unavailable, 0B target device failed to
// respond): the sensor behind it gave no answer.
bool isGatewayException(quint8 code);
// Whether an exception says the sensor cannot answer now (05 acknowledge, 06 busy), so that the
// same request may be answered later.
bool isTransientException(quint8 code);

// What the request awaits of its reply, by its function code: a register read (2 N + 5 bytes),
// the address read (6 bytes, from any address when sent to FA hex), or the echo of a write.
enum class ReplyShape { RegisterRead, AddressRead, WriteEcho };
ReplyShape replyShape(const SendBuf &request);
// The length of the awaited reply, CRC included (a write's echo: all 8 bytes).
int awaitedLength(const SendBuf &request);

// The verdict of one frame's bytes as the reply to request. A write is confirmed only by its
// whole echo, CRC included.
Verdict judgeReply(const SendBuf &request, const QByteArray &reply);

// Whether the request changes the sensor's address: a write to register 0B00 hex.
bool isAddressChangeRequest(const SendBuf &request);
// Whether bytes are the sensor's own answer to an address change (a write to register 0B00
// hex): address, 25 hex, 01, the new address, a sound CRC; sent from the old address or the
// new one. It confirms the change as the write's echo does.
bool isAddressChangeAnswer(const SendBuf &request, const QByteArray &bytes);
// The length of that answer.
inline constexpr int kAddressChangeAnswerLength = 6;

// Whether bytes are a whole exception reply to request.
bool isExceptionReply(const SendBuf &request, const QByteArray &bytes);
// Whether bytes could be the start of a reply to request: its address (any for FA hex) and
// its function code, or that code + 80 hex, as far as they go.
bool mayStartReply(const SendBuf &request, const QByteArray &bytes);
// Whether the last two bytes are the CRC of the others: a whole frame, of whatever shape.
bool frameCrcSound(const QByteArray &bytes);
