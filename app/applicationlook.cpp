/*
 * Sets the look on the QApplication object: font substitutions first, then the default font, then
 * one window icon holding two sizes.
 */
#include "app/applicationlook.h"

#include "app/fonts.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

void applyApplicationLook()
{
    installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/phcal-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/phcal-256.png"), QSize(256, 256));
    QApplication::setWindowIcon(icon);
}
