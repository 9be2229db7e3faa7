#include "app/windowslibrary.h"

#include "app/capabilitywindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace {

QString &chosenPath()
{
    static QString path;
    return path;
}

} // namespace

namespace WindowsLibrary {

QStringList candidates()
{
    if (!chosenPath().isEmpty())
        return {chosenPath()};
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString file = QString::fromLatin1(kFileName);
    return {QDir::cleanPath(programDir.filePath(QStringLiteral(PHCAL_WINDOWS_FROM_BIN "/") + file)),
            programDir.filePath(file)};
}

void setPath(const QString &path)
{
    chosenPath() = path;
}

} // namespace WindowsLibrary

CapabilityMakerFound capabilityMaker()
{
    // Loaded once and kept for the program's life: its windows may be open until the end.
    static CapabilityMaker maker = nullptr;
    if (maker)
        return {maker, QString()};
    QString reasons;
    for (const QString &path : WindowsLibrary::candidates()) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        // Every symbol bound now: a library that does not fit the program fails here, not
        // at some later call.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        maker = reinterpret_cast<CapabilityMaker>(library.resolve(kCapabilityEntry));
        if (maker)
            return {maker, QString()};
        reasons = library.errorString();
        break;
    }
    if (reasons.isEmpty())
        reasons = QCoreApplication::translate("WindowsLibrary", "找不到 %1（查找了 %2）")
                      .arg(QString::fromLatin1(WindowsLibrary::kFileName),
                           WindowsLibrary::candidates().join(QStringLiteral(", ")));
    return {nullptr,
            QCoreApplication::translate(
                "WindowsLibrary", "此窗口无法打开：窗口程序库无法加载（%1）。请重新安装 phcal。")
                .arg(reasons)};
}
