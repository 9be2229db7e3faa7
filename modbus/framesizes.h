#pragma once

// The sizes of Modbus RTU frames, CRC included, every part of the system takes them from.
inline constexpr int kRequestLength = 8;   // address, function, two 16-bit fields, CRC
inline constexpr int kExceptionLength = 5; // address, function + 80 hex, code, CRC
inline constexpr int kMaxRtuFrame = 256;   // the largest RTU frame, address and CRC included
