#pragma once

#include "modbus/verdict.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <optional>

// The fields a sound reply's decoder wrote, by control name ("txtValue(0)") and text, in the
// order written.
using DecodedValues = QList<QPair<QString, QString>>;

// One frame on the line, as the stream of exchanges publishes it: every request written and
// every reply received.
struct Exchange {
    enum class Direction { Tx, Rx };

    Direction direction = Direction::Tx;
    qint64 steadyNs = 0; // monotonic clock, for intervals
    qint64 wallMs = 0;   // milliseconds since the epoch, UTC
    int utcOffsetS = 0;  // the local clock's offset at that moment, for ISO 8601 times
    QByteArray bytes;
    qint16 cmdType = 0; // the kind of reply the request awaits (TransactionState::CmdType)
    SendBuf request{};  // the request this frame is or answers; all zero when none
    // Rx only: the verdict, the time since its request's write (none when no request
    // awaited it), and what a sound reply's decoder wrote.
    std::optional<Verdict> verdict;
    std::optional<double> latencyMs;
    DecodedValues values;
    // Rx: the two CRC bytes after a write's echo, judged on their own and never decoded.
    bool echoCrc = false;

    bool isTx() const { return direction == Direction::Tx; }
    // The text a decoder wrote into a control, if it wrote one.
    std::optional<QString> value(const QString &objectName) const
    {
        for (const auto &[name, text] : values)
            if (name == objectName)
                return text;
        return std::nullopt;
    }
};
