#pragma once

#include "modbus/framesizes.h"

#include <QtGlobal>

#include <optional>

// The lengths Modbus RTU frames must have, by function code, as a listener on the line needs
// them to find frames in a stream whose silences it cannot always see. A length that depends
// on a byte count needs that byte: `needs` is then the frame's length so far that holds it.
struct FrameLength {
    int length = 0; // the whole frame, CRC included; 0 while the byte count is not there
    int needs = 0;  // bytes the frame must have before its length is known
};

inline constexpr quint8 kExceptionBit = 0x80;

// A request of this function, from its first bytes (at least `available` of them at `bytes`):
// 1 to 6 and 25 hex (this sensor's address read) 8 bytes; 15 and 16 9 + byte count; 23 13 +
// byte count. None for a function no request table names.
std::optional<FrameLength> requestLength(const quint8 *bytes, int available);
// A reply of this function heard without its request: 1 to 4 and 23 5 + byte count; 5, 6,
// 15, 16 8 bytes; 25 hex 6; an exception (function + 80 hex) 5.
std::optional<FrameLength> replyLength(const quint8 *bytes, int available);
// The length of the reply a whole, sound request predicts (no exception); none when its
// function gives no table of replies.
std::optional<int> predictedReplyLength(const quint8 *request, int length);
// Whether a reply with this address and function may answer the request (its address, any
// for the address read sent to FA hex; its function, or that function + 80 hex).
bool mayAnswer(const quint8 *request, quint8 address, quint8 function);
// Whether the function has a request or reply table (1 to 6, 15, 16, 23, 25 hex).
bool knownFunction(quint8 function);
// Whether the last two of length bytes are the CRC of the others.
bool crcSoundAt(const quint8 *bytes, int length);
