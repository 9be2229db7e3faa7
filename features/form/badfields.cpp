/*
 * Writes a tooltip that lists each rejected field by its visible label and current text, and sets
 * it on the three indicator images. Labels come from the form layout, so the names match what the
 * window shows.
 */
#include "features/form/badfields.h"

#include "features/form/formlayout.h"

#include <QCoreApplication>

namespace {

class BadFieldsText {
    Q_DECLARE_TR_FUNCTIONS(BadFields)
};

// A field by the label beside it, as the window shows it.
QString nameOf(const Control &c)
{
    // A label missing from the layout falls back to its control name, so the field is still
    // identified.
    const auto label = [](const QString &name) {
        const ControlSpec *spec = FormLayout::find(name);
        return spec ? FormLayout::shownText(*spec) : name;
    };
    // Index 0 uses its label alone; the other indexes add a suffix that tells the raw reading from
    // the buffer pH sharing that label.
    if (c.name == QLatin1String(Controls::txtsetValue.name) && c.index == 0)
        return label(QStringLiteral("lblsetValue(0)"));
    if (c.name == QLatin1String(Controls::txtsetValue.name))
        return BadFieldsText::tr("%1原始读数")
            .arg(label(QStringLiteral("lblsetValue(%1)").arg(c.index)));
    if (c.name == QLatin1String(Controls::txtVH))
        return BadFieldsText::tr("%1缓冲液 pH").arg(label(QStringLiteral("lblsetValue(1)")));
    if (c.name == QLatin1String(Controls::TXTVL))
        return BadFieldsText::tr("%1缓冲液 pH").arg(label(QStringLiteral("lblsetValue(2)")));
    if (c.name == QLatin1String(Controls::txtStationID))
        return label(QStringLiteral("Label8(0)"));
    return c.objectName();
}

} // namespace

void nameBadFields(WindowFields &fields, const QList<Control> &bad)
{
    QStringList named;
    // The two-argument arg() substitutes both at once, so a typed "%1" stays as typed.
    for (const Control &c : bad)
        named << BadFieldsText::tr("%1“%2”").arg(nameOf(c), fields.text(c));
    const QString tip =
        FormLayout::indicatorTip() + QLatin1Char('\n') +
        BadFieldsText::tr("你输入的值有误：%1").arg(named.join(BadFieldsText::tr("，")));
    for (const char *img : {Controls::imgNotConnected, Controls::ImgYellow, Controls::imgConnected})
        fields.setToolTip(img, tip);
}
