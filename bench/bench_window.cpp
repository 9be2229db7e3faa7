// The window's start-up to its first paint, as the program does it: fonts, icon, the window
// shown, start-up (comm.set, the port opened) run once it is up.
//   bench_window --device PATH [--baud 19200]
#include "firstpaint.h"
#include "windowrig.h"

#include <QCommandLineParser>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{"device", "serial device", "path"}, {"baud", "line rate", "baud", "19200"}});
    parser.process(app);
    WindowRig rig;
    if (const QString error = rig.create(parser.value("device"), parser.value("baud").toInt());
        !error.isEmpty()) {
        std::fprintf(stderr, "bench_window: %s\n", qPrintable(error));
        return 1;
    }
    FirstPaint firstPaint;
    rig.window().installEventFilter(&firstPaint);
    rig.window().show();
    QTimer::singleShot(0, &rig.window(), &MainWindow::load);
    return app.exec();
}
