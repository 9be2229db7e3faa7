#include "app/applicationlook.h"
#include "app/form/mainwindow.h"
#include "app/languagechoice.h"
#include "app/windowarguments.h"
#include "files/descriptorwrite.h"
#include "files/filemodes.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cstdio>

namespace {

void print(FILE *to, const QString &text)
{
    std::fputs(qUtf8Printable(text), to);
}

} // namespace

int main(int argc, char *argv[])
{
    // A descriptor closed by the caller is held on /dev/null before anything opens its number.
    holdStandardDescriptors();
    FileModes::keepOthersFromWriting();
    // Help and version are answered before the window system is reached, so they also work
    // without a display.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    switch (immediateAnswer(raw)) {
    case WindowAnswer::Help:
        print(stdout, windowUsage());
        return 0;
    case WindowAnswer::Version:
        print(stdout, windowVersion() + QLatin1Char('\n'));
        return 0;
    case WindowAnswer::None:
        break;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("phcal"));
    // The window's settings (the language, the places of the windows) go beside comm.set:
    // ~/.config/phcal/phcal.conf.
    QApplication::setOrganizationName(QStringLiteral("phcal"));
    QGuiApplication::setDesktopFileName(QStringLiteral("phcal"));
    // Made here, private, before Qt makes them as the umask says.
    const QString windowSettings = QSettings().fileName();
    if (FileModes::makeOwnFolder(QFileInfo(windowSettings).absolutePath()))
        FileModes::makeOwnFile(windowSettings);

    QStringList args = QApplication::arguments();
    args.removeFirst();
    PortNames names = PortNames::fromEnvironment();
    std::optional<Language> language;
    QString error = takePortMappings(args, names);
    if (error.isEmpty())
        error = takeLanguage(args, language);
    QStringList windows;
    if (error.isEmpty())
        error = takeWindowsToOpen(args, windows);
    if (!error.isEmpty() || !args.isEmpty()) {
        const QString what =
            !error.isEmpty() ? error : QStringLiteral("unknown argument \"%1\"").arg(args.first());
        std::fprintf(stderr, "phcal: %s\n", qPrintable(what));
        print(stderr, windowUsage());
        return 2;
    }

    applyApplicationLook();
    InterfaceLanguage::apply(startLanguage(language));

    MainWindow window(SettingsFile::forApplication(), names);
    for (const QString &name : std::as_const(windows)) {
        if (!window.menu().offers(name)) {
            std::fprintf(stderr, "phcal: no window \"%s\" (see --help)\n", qPrintable(name));
            return 2;
        }
    }
    window.centre();
    window.show();
    // Start-up runs once the window is up, so its message boxes appear over a visible window;
    // the windows asked for open after it, with the fields as start-up left them.
    QTimer::singleShot(0, &window, [&window, windows] {
        window.load();
        for (const QString &name : windows)
            window.menu().open(name);
    });
    return app.exec();
}
