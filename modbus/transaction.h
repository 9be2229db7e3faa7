#pragma once

#include "modbus/sendbuf.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// Kinds of reply a request awaits.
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

// The window-level transaction state. CmdType is never reset; the request written last awaits
// its reply until a sound one or an exception comes, and only a sound reply is decoded.
struct TransactionState {
    qint16 CmdType = ReplyKind::None;
    qint16 RecvLength = 0;
    QString SendText;
    qint32 RecvCount = 0;
    qint16 ParamIndex = 0;
    bool CommReady = false;
    // The request written last, while its reply is awaited.
    std::optional<SendBuf> awaitedRequest;
};
