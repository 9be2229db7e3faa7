#pragma once

#include "modbus/sendbuf.h"

#include <QByteArray>
#include <QString>

// Two upper-case hexadecimal digits, no prefix.
QString FormatHex(quint8 bb);

// Request echo: every byte followed by one blank (24 characters for a frame).
QString echoText(const SendBuf &frame);

// Reply dump: one blank before every byte, none at the end.
QString dumpText(const QByteArray &bytes);
