#pragma once

#include "features/form/colour.h"
#include <QCoreApplication>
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
    QString text;   // what it shows first, in the reference language (Chinese)
    // A caption (a frame's, a label's, a button's) is shown in the interface's language; what a
    // box holds and what a counter counts never change with it.
    bool caption = false;
    // A caption put together as it is shown (the vendor's footer); null for the others.
    QString (*composed)() = nullptr;
    // The caption's translation is shortened to fit its place: its full wording is the tooltip.
    bool shortened = false;
    int left = 0, top = 0, width = 0, height = 0; // twips; for a line: x1, y1, x2, y2
    FontSpec font;
    Rgb colour = rgb(0, 0, 0);
    bool centred = false;
    bool transparent = false;
    bool visible = true;
    QString toolTip;     // in the reference language
    QString whatsThis;   // What's This help (Shift+F1), in the reference language
    QStringList entries; // list entries
};

namespace FormLayout {
constexpr int kTwipsPerPixel = 15;
constexpr int kWindowWidthTwips = 12510;
constexpr int kWindowHeightTwips = 9795;
constexpr Rgb kBackColour = rgb(224, 224, 224);
// The translations' context of the table's texts.
inline constexpr char kContext[] = "FormLayout";
inline constexpr const char *kIndicatorTip =
    QT_TRANSLATE_NOOP("FormLayout", "数据采集通讯状态指示");

const std::vector<ControlSpec> &controls();
const ControlSpec *find(const QString &objectName);

// A text of the table in the interface's language.
inline QString translated(const QString &reference)
{
    return QCoreApplication::translate(kContext, reference.toUtf8().constData());
}
// The tooltip of the status indicator, before the link adds what it knows.
inline QString indicatorTip()
{
    return translated(QString::fromUtf8(kIndicatorTip));
}
// What the control shows as it is built and after the language changes: its caption in the
// interface's language, or its reference text for a box or a counter.
QString shownText(const ControlSpec &spec);
// Its tooltip in the interface's language: the table's, or the full wording of a shortened
// caption (none where the caption is not shortened, as in Chinese).
QString shownToolTip(const ControlSpec &spec);
// Its What's This help in the interface's language; none for most controls.
QString shownWhatsThis(const ControlSpec &spec);
// The full wording of a shortened caption: its reference text translated, told apart from the
// caption by the control's name.
QString fullWording(const ControlSpec &spec);
} // namespace FormLayout
