/*
 * Builds the window's table of controls once and works out which texts each row shows. build()
 * creates every row with make() or a helper on top of it; the small functions in between take a
 * spec by value, set a property or two and return it, so they can be nested around one another.
 * The table holds texts in the reference language only: QT_TRANSLATE_NOOP marks a literal for
 * extraction and leaves it unchanged. Translation happens on each call of the shown...()
 * functions, so a change of language needs no rebuild, only another call.
 */
#include "features/form/formlayout.h"

#include "features/form/vendor.h"

namespace {

using K = ControlKind;
const Rgb kRed = rgb(255, 0, 0);
const Rgb kBlack = rgb(0, 0, 0);

// The kind decides whether the text is a caption: the button cmdCom gets its text translated,
// while the text box txtStationID shows its "2" as it stands.
ControlSpec make(const char *name, K kind, const char *parent, const QString &text, int l, int t,
                 int w, int h)
{
    ControlSpec s;
    s.objectName = QString::fromLatin1(name);
    s.kind = kind;
    s.parent = QString::fromLatin1(parent);
    // Marked literals arrive here as UTF-8 and translated() turns them back into the same bytes as
    // its lookup key. Changing a caption in the table, even its spaces, therefore loses its
    // translation until the translation files follow.
    s.text = text;
    s.caption = kind == K::Frame || kind == K::Label || kind == K::Button;
    s.left = l;
    s.top = t;
    s.width = w;
    s.height = h;
    return s;
}

ControlSpec centred(ControlSpec s)
{
    s.centred = true;
    return s;
}

ControlSpec red(ControlSpec s)
{
    s.colour = kRed;
    return s;
}

// A label the link writes its count into.
ControlSpec counter(ControlSpec s)
{
    // make() has marked the label as a caption; clearing that keeps the number out of translation,
    // so shownText() returns the "0" directly.
    s.caption = false;
    return s;
}

ControlSpec hidden(ControlSpec s)
{
    // The row stays in the table, so find() still returns a hidden control.
    s.visible = false;
    return s;
}

// A tip set here takes precedence in shownToolTip() over the full wording of a shortened caption.
ControlSpec withTip(ControlSpec s, const QString &tip)
{
    s.toolTip = tip;
    return s;
}

// What a counter counts, where a technician asks for it (Shift+F1): its tooltip stays the
// window's own word.
ControlSpec withHelp(ControlSpec s, const QString &help)
{
    s.whatsThis = help;
    return s;
}

ControlSpec withFont(ControlSpec s, const char *family, double points, bool bold = false)
{
    s.font = FontSpec{QString::fromLatin1(family), points, bold};
    return s;
}

// For a family name outside Latin-1, such as 宋体, which the fromLatin1() of withFont() would
// garble.
ControlSpec withFontUtf8(ControlSpec s, const QString &family, double points, bool bold = false)
{
    s.font = FontSpec{family, points, bold};
    return s;
}

// Headings and units of the display container: transparent labels in a large font.
ControlSpec heading(const char *name, const QString &text, int l, int t, int w, int h, Rgb colour,
                    const char *family)
{
    ControlSpec s = withFont(make(name, K::Label, "PictureShow", text, l, t, w, h), family, 18);
    s.transparent = true;
    s.colour = colour;
    return s;
}

// Captions English shortens to fit their places, where their full wording is the tooltip: the
// caption's reference text, told apart by the control's name.
struct FullWording {
    // The order of the two fields matters: QT_TRANSLATE_NOOP3 expands to a braced pair of text and
    // disambiguation, which initialises them in turn.
    const char *text;
    const char *objectName;
};
// Each text must equal the text of the row with that name, because fullWording() looks up the
// row's own text together with its name. The name keeps equal captions apart: 读出 stands on
// cmdREADS, cmdREAD(1) and cmdREAD(2), and each can have its own full wording.
const FullWording kFullWordings[] = {
    QT_TRANSLATE_NOOP3("FormLayout", "设备地址", "Label8(0)"),
    QT_TRANSLATE_NOOP3("FormLayout", "功 能 码", "Label8(3)"),
    QT_TRANSLATE_NOOP3("FormLayout", "超始地址", "Label8(1)"),
    QT_TRANSLATE_NOOP3("FormLayout", "数据长度", "Label8(2)"),
    QT_TRANSLATE_NOOP3("FormLayout", "串口号", "Label3"),
    QT_TRANSLATE_NOOP3("FormLayout", "波特率", "Label5(2)"),
    QT_TRANSLATE_NOOP3("FormLayout", "保存设置", "cmdCom"),
    QT_TRANSLATE_NOOP3("FormLayout", "量程缩放系数", "lblsetValue(0)"),
    QT_TRANSLATE_NOOP3("FormLayout", "读出", "cmdREADS"),
    QT_TRANSLATE_NOOP3("FormLayout", "写入", "cmdSet(0)"),
    QT_TRANSLATE_NOOP3("FormLayout", "碱性点", "lblsetValue(1)"),
    QT_TRANSLATE_NOOP3("FormLayout", "读出", "cmdREAD(1)"),
    QT_TRANSLATE_NOOP3("FormLayout", "酸性点", "lblsetValue(2)"),
    QT_TRANSLATE_NOOP3("FormLayout", "读出", "cmdREAD(2)"),
    QT_TRANSLATE_NOOP3("FormLayout", "计算出量程缩放系数", "cmdCuaF"),
    QT_TRANSLATE_NOOP3("FormLayout", "将地址       改为", "Label2(7)"),
    QT_TRANSLATE_NOOP3("FormLayout", "读地址", "cmdReadAdd"),
    QT_TRANSLATE_NOOP3("FormLayout", "定时时长(ms)", "Label8(4)"),
    QT_TRANSLATE_NOOP3("FormLayout", "单次", "comDoOnce"),
    QT_TRANSLATE_NOOP3("FormLayout", "循环", "cmdOneM"),
    QT_TRANSLATE_NOOP3("FormLayout", "停止", "cmdStopOnce"),
    QT_TRANSLATE_NOOP3("FormLayout", "发送命令:", "Label1"),
    QT_TRANSLATE_NOOP3("FormLayout", "接收命令:", "Label7"),
};

// build() reads this string, so it must be constructed before the first call of controls(); a call
// from a static initialiser in another source file would have no such guarantee.
const QString kSongTi = QStringLiteral("宋体");

// A large reading box of fixed size, 2895 by 780 twips, which is 193 by 52 pixels at 96 dpi; only
// its place varies.
ControlSpec displaySlot(const char *name, int l, int t)
{
    return withFontUtf8(
        centred(make(name, K::TextBox, "PictureShow", QStringLiteral("0"), l, t, 2895, 780)),
        kSongTi, 36);
}

// Top and height are fixed so that the buttons of Frame11 line up; left and width must leave the
// gaps. comDoOnce ends at 4320 + 1680 = 6000, 1080 twips before cmdOneM begins.
ControlSpec bigButton(const char *name, const QString &text, int l, int w)
{
    return withFontUtf8(make(name, K::Button, "Frame11", text, l, 360, w, 600), kSongTi, 14.25,
                        true);
}

// The row of a parent comes before the rows of its children, which lets a single pass over the
// table create them in order. The name lists in controlnames.h follow this order too, so a control
// added, renamed or moved here needs the same change there.
std::vector<ControlSpec> build()
{
    const char *title = "Perpetua Titling MT";
    const QString tip = QString::fromUtf8(FormLayout::kIndicatorTip);
    std::vector<ControlSpec> c;
    auto add = [&c](ControlSpec s) { c.push_back(std::move(s)); };

    // One control a line, as the form lists them.
    // clang-format off
    add(make("Frame10", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "MODBUS设置"), 120, 120, 6015, 735));
    add(make("Label8(0)", K::Label, "Frame10", QT_TRANSLATE_NOOP("FormLayout", "设备地址"), 120, 360, 855, 255));
    add(centred(make("txtStationID", K::TextBox, "Frame10", QStringLiteral("2"), 840, 360, 495, 270)));
    // An index identifies a control and says nothing of its position: from left to right this row
    // holds Label8 0, 3, 1 and 2.
    add(make("Label8(3)", K::Label, "Frame10", QT_TRANSLATE_NOOP("FormLayout", "功 能 码"), 1560, 360, 855, 255));
    // The initial 3, reading holding registers, is among the codes 1 to 4 that readFunctionCode()
    // accepts.
    add(centred(make("txtFunID", K::TextBox, "Frame10", QStringLiteral("3"), 2280, 360, 495, 270)));
    add(make("Label8(1)", K::Label, "Frame10", QT_TRANSLATE_NOOP("FormLayout", "超始地址"), 2880, 360, 855, 255));
    add(centred(make("txtStartID", K::TextBox, "Frame10", QStringLiteral("0"), 3600, 360, 495, 270)));
    add(make("Label8(2)", K::Label, "Frame10", QT_TRANSLATE_NOOP("FormLayout", "数据长度"), 4320, 360, 735, 255));
    add(centred(make("txtDataLength", K::TextBox, "Frame10", QStringLiteral("2"), 5040, 360, 495, 270)));

    add(make("Frame5", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "串口设置"), 6360, 120, 5955, 900));
    add(make("Label3", K::Label, "Frame5", QT_TRANSLATE_NOOP("FormLayout", "串口号"), 120, 240, 615, 255));
    // The text is the initial choice and has to be one of the entries: COM4 lies within the COM1
    // to COM16 added below.
    ControlSpec combo1 = make("Combo1", K::ComboBox, "Frame5", QStringLiteral("COM4"), 720, 240, 1095, 300);
    for (int i = 1; i <= 16; ++i)
        combo1.entries << QStringLiteral("COM%1").arg(i);
    add(combo1);
    add(make("Label5(2)", K::Label, "Frame5", QT_TRANSLATE_NOOP("FormLayout", "波特率"), 2040, 240, 615, 255));
    ControlSpec combo2 = make("Combo2", K::ComboBox, "Frame5", QStringLiteral("19200"), 2640, 240, 1095, 300);
    combo2.entries = QStringList{QStringLiteral("4800"), QStringLiteral("9600"),
                                 QStringLiteral("14400"), QStringLiteral("19200")};
    add(combo2);
    add(make("cmdCom", K::Button, "Frame5", QT_TRANSLATE_NOOP("FormLayout", "保存设置"), 4080, 240, 1095, 495));

    add(make("Frame2", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "观察窗"), 120, 1080, 6135, 5175));
    add(make("PictureShow", K::Picture, "Frame2", QString(), 120, 240, 5895, 4695));
    add(heading("lblDanWei(2)", QT_TRANSLATE_NOOP("FormLayout", "酸碱度"), 360, 960, 1455, 495, kBlack, title));
    add(displaySlot("txtValue(0)", 1560, 1680));
    // A label, so it passes through translated() like any caption, but its text is not marked for
    // extraction; without a translation, translate() returns it unchanged.
    add(heading("lblDanWei(0)", QStringLiteral("PH"), 4680, 2040, 735, 495, kRed, "Arial"));
    add(heading("lblDanWei(1)", QT_TRANSLATE_NOOP("FormLayout", "温     度"), 360, 4680, 2535, 495, kBlack, title));
    add(displaySlot("txtValue(1)", 3240, 4680));
    add(heading("lblDanWei(3)", QStringLiteral("℃"), 6240, 4680, 495, 495, kRed, "Arial"));
    add(heading("lblDanWei(10)", QString(), 6120, 4800, 495, 495, kRed, "Arial"));
    add(heading("lblDanWei(5)", QT_TRANSLATE_NOOP("FormLayout", "湿     度"), 360, 5880, 2415, 615, kBlack, title));
    add(displaySlot("txtValue(2)", 3120, 5760));
    add(heading("lblDanWei(4)", QString(), 6240, 6000, 495, 495, kRed, "Arial"));
    add(heading("lblDanWei(7)", QT_TRANSLATE_NOOP("FormLayout", "气     压"), 360, 7080, 2535, 735, kBlack, title));
    add(displaySlot("txtValue(3)", 3120, 6960));

    add(make("Frame6", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "运行状态指示"), 6360, 1080, 6015, 615));
    add(make("Picture2", K::Picture, "Frame6", QString(), 120, 240, 900, 255));
    // The three lamp images are stacked at the same spot of Picture2. They start with this tip,
    // which FieldsLinkView later replaces by the same words followed by the line's health, if
    // there is any to tell, and the last verdict.
    add(withTip(make("imgNotConnected", K::Image, "Picture2", QString(), 360, 0, 225, 240), tip));
    add(withTip(make("ImgYellow", K::Image, "Picture2", QString(), 360, 0, 240, 240), tip));
    add(withTip(make("imgConnected", K::Image, "Picture2", QString(), 360, 0, 240, 240), tip));
    // FieldsLinkView::showEventCount() overwrites the "0" with its count.
    add(withHelp(withTip(counter(centred(make("lblErrCounter", K::Label, "Frame6", QStringLiteral("0"), 1200, 240, 855, 255))),
                QT_TRANSLATE_NOOP("FormLayout", "误码率")),
                QT_TRANSLATE_NOOP("FormLayout", "收到的帧，正常帧也计入")));
    // The four numbers are end points here: the line runs from (2160, 240) to (2040, 480), leaning
    // 120 twips to the left.
    add(make("Line1", K::Line, "Frame6", QString(), 2160, 240, 2040, 480));
    add(withHelp(withTip(counter(centred(make("lblCounter", K::Label, "Frame6", QStringLiteral("0"), 2280, 240, 735, 255))),
                QT_TRANSLATE_NOOP("FormLayout", "测试统计")),
                QT_TRANSLATE_NOOP("FormLayout", "轮询发出的次数，单次不计入")));

    add(make("Frame7", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "参数"), 6360, 1800, 6015, 3135));
    add(make("lblsetValue(0)", K::Label, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "量程缩放系数"), 240, 360, 1575, 255));
    add(centred(make("txtsetValue(0)", K::TextBox, "Frame7", QStringLiteral("1.0000"), 1800, 360, 975, 270)));
    add(make("cmdREADS", K::Button, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "读出"), 3480, 240, 1215, 495));
    add(make("cmdSet(0)", K::Button, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "写入"), 4680, 240, 1215, 495));
    add(red(make("Label2(1)", K::Label, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "值范围为：0.2000-5.0000"), 240, 720, 2175, 255)));
    add(make("lblsetValue(1)", K::Label, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "碱性点"), 240, 1080, 615, 255));
    add(make("txtVH", K::TextBox, "Frame7", QStringLiteral("9.18"), 840, 1080, 615, 270));
    add(centred(make("txtsetValue(1)", K::TextBox, "Frame7", QStringLiteral("0.00"), 2400, 1080, 975, 270)));
    add(make("cmdREAD(1)", K::Button, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "读出"), 3480, 960, 1215, 495));
    add(hidden(make("cmdSet(1)", K::Button, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "设置"), 4680, 960, 1215, 495)));
    add(red(make("Label2(3)", K::Label, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "值范围为：0-1400，默认为700"), 240, 1440, 2535, 255)));
    add(make("lblsetValue(2)", K::Label, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "酸性点"), 240, 1800, 615, 255));
    add(make("TXTVL", K::TextBox, "Frame7", QStringLiteral("4.01"), 840, 1800, 615, 270));
    add(centred(make("txtsetValue(2)", K::TextBox, "Frame7", QStringLiteral("1"), 2400, 1800, 975, 270)));
    add(make("cmdREAD(2)", K::Button, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "读出"), 3480, 1680, 1215, 495));
    add(hidden(make("cmdSet(2)", K::Button, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "设置"), 4680, 1680, 1215, 495)));
    add(make("cmdCuaF", K::Button, "Frame7", QT_TRANSLATE_NOOP("FormLayout", "计算出量程缩放系数"), 3480, 2280, 2415, 615));

    add(make("Frame12", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "设备地址修改操作"), 6360, 4920, 6015, 1335));
    // The run of spaces makes room for txtSetID(0), which covers 960 to 1395 within the label's
    // 360 to 1935. Moving the box or changing the spaces affects the other.
    add(make("Label2(7)", K::Label, "Frame12", QT_TRANSLATE_NOOP("FormLayout", "将地址       改为"), 360, 480, 1575, 255));
    // Both an input and an output: DeviceAddress::buildChange() takes the current address from it,
    // and decode() writes the address a sensor reported into it.
    add(make("txtSetID(0)", K::TextBox, "Frame12", QStringLiteral("1"), 960, 480, 435, 270));
    add(make("txtSetID(1)", K::TextBox, "Frame12", QStringLiteral("1"), 2280, 480, 555, 270));
    add(make("cmdChangeID", K::Button, "Frame12", QT_TRANSLATE_NOOP("FormLayout", "修改"), 3120, 360, 1215, 495));
    add(make("cmdReadAdd", K::Button, "Frame12", QT_TRANSLATE_NOOP("FormLayout", "读地址"), 4560, 360, 1215, 495));
    // Only words: the limit itself is in DeviceAddress::buildChange(), which refuses a target
    // below 1 or above 35, so the two have to change together.
    add(red(make("Label2(13)", K::Label, "Frame12", QT_TRANSLATE_NOOP("FormLayout", "地址值范围为：1-35"), 360, 960, 1815, 255)));

    add(make("Frame11", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "数据查询操作"), 120, 6360, 12255, 1215));
    add(make("Label8(4)", K::Label, "Frame11", QT_TRANSLATE_NOOP("FormLayout", "定时时长(ms)"), 960, 480, 1215, 255));
    add(make("txtTimerSet", K::TextBox, "Frame11", QStringLiteral("1000"), 2400, 480, 615, 270));
    add(bigButton("comDoOnce", QT_TRANSLATE_NOOP("FormLayout", "单次"), 4320, 1680));
    add(bigButton("cmdOneM", QT_TRANSLATE_NOOP("FormLayout", "循环"), 7080, 1920));
    add(bigButton("cmdStopOnce", QT_TRANSLATE_NOOP("FormLayout", "停止"), 9840, 1800));

    add(make("Frame1", K::Frame, "", QT_TRANSLATE_NOOP("FormLayout", "二次开发命令观察窗口"), 120, 7680, 12255, 1695));
    add(make("Label1", K::Label, "Frame1", QT_TRANSLATE_NOOP("FormLayout", "发送命令:"), 120, 240, 855, 255));
    add(make("txtCommand", K::TextBox, "Frame1", QString(), 960, 240, 4575, 315));
    add(make("Label7", K::Label, "Frame1", QT_TRANSLATE_NOOP("FormLayout", "接收命令:"), 120, 600, 855, 255));
    // Receives the reply dump, while the words of the verdict go to its tooltip; both come through
    // FieldsLinkView.
    add(make("txtState", K::MultiLineTextBox, "Frame1", QString(), 960, 600, 10935, 855));
    // clang-format on

    ControlSpec footer = make("Label4", K::Label, "", Vendor::footerNotice(Vendor::In::Reference),
                              120, 9480, 12375, 255);
    // shownText() calls this each time, so the footer follows the language, while the row's text
    // keeps the reference version. The lambda must stay without captures to convert to the plain
    // function pointer.
    footer.composed = [] { return Vendor::footerNotice(); };
    add(footer);

    // Rows are matched by name alone; an entry whose name fits no row is passed over silently.
    for (const FullWording &w : kFullWordings)
        for (ControlSpec &s : c)
            if (s.objectName == QLatin1String(w.objectName))
                s.shortened = true;
    return c;
}

} // namespace

namespace FormLayout {

// Built on the first call and never changed afterwards, so references to the table and pointers
// from find() stay valid while the program runs.
const std::vector<ControlSpec> &controls()
{
    static const std::vector<ControlSpec> table = build();
    return table;
}

// The name must match exactly, including case and index, as in "txtValue(2)"; null for an unknown
// one, which the caller has to check.
const ControlSpec *find(const QString &objectName)
{
    for (const ControlSpec &s : controls())
        if (s.objectName == objectName)
            return &s;
    return nullptr;
}

QString shownText(const ControlSpec &spec)
{
    // Tested first because a composed footer is a label and so a caption as well; otherwise its
    // reference text would be looked up instead.
    if (spec.composed)
        return spec.composed();
    return spec.caption ? translated(spec.text) : spec.text;
}

// The name is passed as the disambiguation. Where a translation has no entry for that name, Qt
// tries the text without it, which yields the shortened caption.
QString fullWording(const ControlSpec &spec)
{
    return QCoreApplication::translate(kContext, spec.text.toUtf8().constData(),
                                       spec.objectName.toUtf8().constData());
}

QString shownWhatsThis(const ControlSpec &spec)
{
    return spec.whatsThis.isEmpty() ? QString() : translated(spec.whatsThis);
}

QString shownToolTip(const ControlSpec &spec)
{
    if (!spec.toolTip.isEmpty())
        return translated(spec.toolTip);
    if (!spec.shortened)
        return {};
    const QString full = fullWording(spec);
    // A tooltip that only repeats the caption is dropped. Without a translation, both sides are
    // the reference text and there is none; with one, the full wording appears only where it
    // differs from the short caption.
    return full == shownText(spec) || full == spec.text ? QString() : full;
}

} // namespace FormLayout
