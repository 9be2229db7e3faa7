#include "app/applicationlook.h"
#include "app/mainwindow.h"
#include "app/windowarguments.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void printUsage(FILE *to)
{
    std::fputs("usage: phcal [--port COMn=DEVICE]...\n"
               "  --port COMn=DEVICE  open DEVICE for port COMn (repeatable),\n"
               "                      e.g. --port COM4=/dev/ttyUSB0\n"
               "The environment variable PHCAL_COMn=DEVICE does the same; by default COMn is "
               "/dev/ttyS<n-1>.\n",
               to);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("phcal"));
    QGuiApplication::setDesktopFileName(QStringLiteral("phcal"));

    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        printUsage(stdout);
        return 0;
    }
    PortNames names = PortNames::fromEnvironment();
    const QString error = takePortMappings(args, names);
    if (!error.isEmpty() || !args.isEmpty()) {
        const QString what =
            !error.isEmpty() ? error : QStringLiteral("unknown argument \"%1\"").arg(args.first());
        std::fprintf(stderr, "phcal: %s\n", qPrintable(what));
        printUsage(stderr);
        return 2;
    }

    applyApplicationLook();

    MainWindow window(SettingsFile::forApplication(), names);
    window.centre();
    window.show();
    // Start-up runs once the window is up, so its message boxes appear over a visible window.
    QTimer::singleShot(0, &window, &MainWindow::load);
    return app.exec();
}
