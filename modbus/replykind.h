#pragma once

#include <QtGlobal>

// Kinds of reply a request awaits (the window's CmdType, and the kind every exchange carries).
namespace ReplyKind {
constexpr qint16 None = 0;
constexpr qint16 Measurement = 1;
constexpr qint16 ParameterRead = 2;
constexpr qint16 ParameterWrite = 3;
constexpr qint16 DeviceAddress = 5;
// A probe of the bus scan: judged and published, its values the scan's own, not readings to
// keep (the watch's reads of several sensors are Measurement: readings, with their address).
constexpr qint16 Probe = 6;
} // namespace ReplyKind
