/*
 * Computes the CRC bit by bit, without a table, and puts it low byte first into a request's last
 * two bytes.
 */
#include "modbus/crc16.h"

#include <algorithm>

quint16 crc16Modbus(const quint8 *data, std::size_t length)
{
    quint16 r = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        r ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? quint16((r >> 1) ^ 0xA001) : quint16(r >> 1);
    }
    return r;
}

void CrcRegister::Crc16(const SendBuf &cmdstring, qint16 j)
{
    // Never read past the buffer, whatever j a caller passes.
    const int last = std::min<int>(j, int(cmdstring.size()) - 1);
    // With j = 5 the length is 6; a j below -1 gives 0 too, instead of wrapping to a huge size_t.
    const quint16 r = crc16Modbus(cmdstring.data(), std::size_t(std::max(last + 1, 0)));
    HiByte = quint8(r & 0xFF);
    LoByte = quint8(r >> 8);
}

void sealFrame(SendBuf &frame, CrcRegister &crc)
{
    crc.Crc16(frame, 5);
    frame[6] = crc.HiByte;
    frame[7] = crc.LoByte;
}
