/*
 * Joins build-time strings and vendor constants into lines of text and passes them with a title to
 * the message seam. addTo() ties this to the menu action, and each trigger composes the text anew,
 * so it follows the language then in use.
 */
#include "app/aboutbox.h"

#include "app/messageseam.h"
#include "app/windowmenu.h"
#include "features/form/vendor.h"

#include "buildinfo.h"

#include <QAction>
#include <QStringList>
#include <QWidget>

QString AboutBox::title()
{
    return tr("关于 phcal");
}

QString AboutBox::text()
{
    const QString revision = QStringLiteral(PHCAL_GIT_REVISION);
    QStringList lines;
    QString name = QStringLiteral("phcal " PHCAL_VERSION);
    if (!revision.isEmpty())
        name += tr("（修订 %1）").arg(revision);
    lines << name;
    lines << Vendor::windowCaption();
    lines << tr("联系电话：%1").arg(Vendor::kTelephone);
    lines << tr("基于 Qt %1").arg(QString::fromLatin1(qVersion()));
    lines << tr("许可证：GNU 通用公共许可证第 3 版或更新版本（GPL-3.0-or-later）");
    return lines.join(QLatin1Char('\n'));
}

void AboutBox::show(QWidget *parent)
{
    showMessage(parent, Message{text(), title()});
}

void AboutBox::addTo(WindowMenu &menu, QWidget *parent)
{
    QAction *about = menu.action(QStringLiteral("actAbout"));
    if (!about)
        return;
    about->setEnabled(true);
    // With parent as its context the connection ends when parent is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(about, &QAction::triggered, parent, [parent] { show(parent); });
}
