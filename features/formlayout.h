#pragma once

#include "features/colour.h"
#include <QString>
#include <QStringList>

#include <vector>

// Every control of the main window: the one table the Qt window is built from and the
// headless form takes its initial texts from. Places are in twips (15 to a pixel at 96 dpi),
// relative to the parent.
enum class ControlKind {
    Frame,
    Label,
    TextBox,
    MultiLineTextBox,
    ComboBox,
    Button,
    Image,
    Picture,
    Line,
};

struct FontSpec {
    QString family; // empty: the window's font
    double points = 0;
    bool bold = false;
};

struct ControlSpec {
    QString objectName;
    ControlKind kind;
    QString parent; // objectName of the enclosing frame or container; empty for the window
    QString text;
    int left = 0, top = 0, width = 0, height = 0; // twips; for a line: x1, y1, x2, y2
    FontSpec font;
    Rgb colour = rgb(0, 0, 0);
    bool centred = false;
    bool transparent = false;
    bool visible = true;
    QString toolTip;
    QStringList entries; // list entries
};

namespace FormLayout {
constexpr int kTwipsPerPixel = 15;
constexpr int kWindowWidthTwips = 12510;
constexpr int kWindowHeightTwips = 9795;
constexpr Rgb kBackColour = rgb(224, 224, 224);
inline const QString kIndicatorTip = QStringLiteral("数据采集通讯状态指示");

const std::vector<ControlSpec> &controls();
const ControlSpec *find(const QString &objectName);
} // namespace FormLayout
