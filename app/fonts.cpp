#include "app/fonts.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutions()
{
    // 宋体 (SimSun) draws every Latin character, blank included, half as wide as a Chinese
    // one, and the form is laid out on those widths ("将地址       改为" leaves its gaps for two
    // text boxes). The mono CJK face keeps those widths; the proportional faces follow.
    const QStringList song = {
        QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei Mono")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    // The headings in this face are Chinese, which Windows draws with a Song face: a CJK serif
    // first, a Latin serif behind it.
    QFont::insertSubstitutions(QStringLiteral("Perpetua Titling MT"),
                               {QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("Liberation Serif"),
                                QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}
