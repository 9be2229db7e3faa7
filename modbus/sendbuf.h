#pragma once

#include <QtGlobal>

#include <array>

// One Modbus RTU request: address, function, two 16-bit fields, CRC (low byte first).
using SendBuf = std::array<quint8, 8>;
