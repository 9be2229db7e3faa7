/*
 * Derives frame lengths from the function code, plus a byte count where the shape has one. The
 * request and reply lookups answer in three ways: nullopt for a function without a table, length 0
 * while more bytes are needed, or the whole length. That length proves nothing about the content
 * until crcSoundAt confirms it.
 */
#include "modbus/frameshapes.h"

#include "modbus/crc16.h"

namespace {

constexpr quint8 kAddressReadFunction = 0x25;
constexpr quint8 kAnyAddress = 0xFA; // the address read every sensor answers

quint16 wordAt(const quint8 *b, int i)
{
    return quint16((b[i] << 8) | b[i + 1]);
}

// A frame whose byte count stands at `at`, with `fixed` bytes around its data.
FrameLength counted(const quint8 *bytes, int available, int at, int fixed)
{
    // The count byte itself must have arrived: with at = 2 and fixed = 5, two bytes give {0, 3},
    // and a count of 4 then gives {9, 3}.
    if (available <= at)
        return {0, at + 1};
    return {fixed + bytes[at], at + 1};
}

} // namespace

bool knownFunction(quint8 function)
{
    return (function >= 1 && function <= 6) || function == 15 || function == 16 || function == 23 ||
           function == kAddressReadFunction;
}

std::optional<FrameLength> requestLength(const quint8 *bytes, int available)
{
    if (available < 2)
        return FrameLength{0, 2};
    switch (bytes[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case kAddressReadFunction:
        return FrameLength{8, 2};
    case 15:
    case 16:
        return counted(bytes, available, 6, 9);
    case 23:
        return counted(bytes, available, 10, 13);
    default:
        return std::nullopt;
    }
}

std::optional<FrameLength> replyLength(const quint8 *bytes, int available)
{
    if (available < 2)
        return FrameLength{0, 2};
    const quint8 function = bytes[1];
    // Tested before the switch, whose cases name functions without this bit.
    if (function & kExceptionBit)
        return FrameLength{kExceptionLength, 2};
    switch (function) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 23:
        return counted(bytes, available, 2, 5);
    case 5:
    case 6:
    case 15:
    case 16:
        return FrameLength{8, 2};
    case kAddressReadFunction:
        return FrameLength{6, 2};
    default:
        return std::nullopt;
    }
}

std::optional<int> predictedReplyLength(const quint8 *request, int length)
{
    // The count read below is in bytes 4 and 5.
    if (length < 6)
        return std::nullopt;
    switch (request[1]) {
    case 1:
    case 2: // a bit a coil or input, packed eight to a byte
        // Rounds up to whole bytes: 10 coils take (10 + 7) / 8 = 2 data bytes, a reply of 7.
        return 5 + (wordAt(request, 4) + 7) / 8;
    case 3:
    case 4:
        return 5 + 2 * wordAt(request, 4);
    case 5:
    case 6:
    case 15:
    case 16:
        return 8; // the echo of the request, or of its start address and count
    case 23:
        return 5 + 2 * wordAt(request, 4); // the registers read
    case kAddressReadFunction:
        return 6;
    default:
        return std::nullopt;
    }
}

bool mayAnswer(const quint8 *request, quint8 address, quint8 function)
{
    // Such a reply may come from any address, so only its function is compared.
    const bool fromAny = request[1] == kAddressReadFunction && request[0] == kAnyAddress;
    if (!fromAny && address != request[0])
        return false;
    return function == request[1] || function == (request[1] | kExceptionBit);
}

bool crcSoundAt(const quint8 *bytes, int length)
{
    // The smallest frame is address, function and CRC; the caller guarantees that length bytes are
    // readable.
    if (length < 4)
        return false;
    const quint16 crc = crc16Modbus(bytes, std::size_t(length - 2));
    return bytes[length - 2] == quint8(crc & 0xFF) && bytes[length - 1] == quint8(crc >> 8);
}
