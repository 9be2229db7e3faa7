#include "modbus/hex.h"

namespace {
const char kDigits[] = "0123456789ABCDEF";

// Appends in place: a QString per byte cost an allocation for every byte of every frame.
void appendHex(QString &text, quint8 bb)
{
    text += QLatin1Char(kDigits[bb >> 4]);
    text += QLatin1Char(kDigits[bb & 0x0F]);
}
} // namespace

QString FormatHex(quint8 bb)
{
    QString text;
    appendHex(text, bb);
    return text;
}

QString echoText(const SendBuf &frame)
{
    QString text;
    text.reserve(int(frame.size()) * 3);
    for (quint8 b : frame) {
        appendHex(text, b);
        text += QLatin1Char(' ');
    }
    return text;
}

QString dumpText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (char c : bytes) {
        text += QLatin1Char(' ');
        appendHex(text, quint8(c));
    }
    return text;
}
