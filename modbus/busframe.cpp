/*
 * Maps a frame role to its fixed word through one switch.
 */
#include "modbus/busframe.h"

QString roleWord(FrameRole role)
{
    switch (role) {
    case FrameRole::Request:
        return QStringLiteral("request");
    case FrameRole::Reply:
        return QStringLiteral("reply");
    case FrameRole::Exception:
        return QStringLiteral("exception");
    case FrameRole::Unknown:
        return QStringLiteral("unknown");
    case FrameRole::Noise:
        break;
    }
    // Noise breaks out to here, as would a value outside the enum.
    return QStringLiteral("noise");
}
