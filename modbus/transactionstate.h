#pragma once

#include "modbus/replykind.h"
#include "modbus/sendbuf.h"

#include <QString>
#include <QtGlobal>

#include <optional>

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
