#include "modbus/hex.h"

QString FormatHex(quint8 bb)
{
    static const char digits[] = "0123456789ABCDEF";
    const QChar pair[2] = {QLatin1Char(digits[bb >> 4]), QLatin1Char(digits[bb & 0x0F])};
    return QString(pair, 2);
}

QString echoText(const SendBuf &frame)
{
    QString text;
    text.reserve(int(frame.size()) * 3);
    for (quint8 b : frame)
        text += FormatHex(b) + QLatin1Char(' ');
    return text;
}

QString dumpText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (char c : bytes)
        text += QLatin1Char(' ') + FormatHex(quint8(c));
    return text;
}
