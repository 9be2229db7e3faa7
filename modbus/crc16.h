#pragma once

#include "modbus/sendbuf.h"

#include <QtGlobal>

#include <cstddef>

// CRC-16/MODBUS (poly A001 reflected, init FFFF, no final xor).
quint16 crc16Modbus(const quint8 *data, std::size_t length);

// The window-level CRC result. The names are historical: HiByte holds the CRC's
// low-order byte (sent first, byte 6) and LoByte its high-order byte (byte 7).
struct CrcRegister {
    quint8 HiByte = 0;
    quint8 LoByte = 0;

    // Covers cmdstring[0..j]; j = -1 covers nothing and leaves FF FF.
    void Crc16(const SendBuf &cmdstring, qint16 j);
};

// Fills bytes 6 and 7 from the CRC of bytes 0 to 5.
void sealFrame(SendBuf &frame, CrcRegister &crc);
