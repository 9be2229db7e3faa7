#pragma once

#include <QtGlobal>

// 0xAARRGGBB, the layout of Qt's QRgb, without pulling Qt Gui into the core.
using Rgb = quint32;

constexpr Rgb rgb(int r, int g, int b)
{
    return 0xFF000000u | (quint32(r & 0xFF) << 16) | (quint32(g & 0xFF) << 8) | quint32(b & 0xFF);
}
