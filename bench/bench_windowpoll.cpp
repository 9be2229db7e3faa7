// Cyclic polling in the real window (offscreen): the period typed into txtTimerSet, the
// buttons cmdOneM and cmdStopOnce pressed, every reply drawn; with --open, windows of the menu
// bar open beside it (frmTraffic, ...), drawing every exchange too.
//   bench_windowpoll --device PATH --baud 19200 [--period 50] [--seconds 60] [--open frmTraffic]
#include "pollprobe.h"
#include "windowrig.h"

#include <QAbstractButton>
#include <QCommandLineParser>
#include <QLineEdit>

#include <cstdio>

namespace {
void press(MainWindow &window, const char *name)
{
    if (auto *button = qobject_cast<QAbstractButton *>(window.control(QString::fromLatin1(name))))
        button->click();
    else
        std::fprintf(stderr, "bench_windowpoll: no button %s\n", name);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"device", "serial device", "path"},
                       {"baud", "line rate", "baud", "19200"},
                       {"period", "polling period typed into txtTimerSet", "ms", "50"},
                       {"seconds", "how long to poll", "s", "60"},
                       {"open", "windows to open beside the form, comma separated", "names"}});
    parser.process(app);

    WindowRig rig;
    QString error;
    if (!rig.create(parser.value("device"), parser.value("baud").toInt(), &error)) {
        std::fprintf(stderr, "bench_windowpoll: %s\n", qPrintable(error));
        return 1;
    }
    MainWindow &window = rig.window();
    window.show();
    window.load();
    for (const QString &name : parser.value("open").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!window.menu().open(name)) {
            std::fprintf(stderr, "bench_windowpoll: no window %s\n", qPrintable(name));
            return 1;
        }
    }
    if (!window.controller().MSComm1().portOpen()) {
        std::fprintf(stderr, "bench_windowpoll: COM4 on %s did not open\n",
                     qPrintable(parser.value("device")));
        return 1;
    }
    auto *period = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtTimerSet")));
    if (!period) {
        std::fprintf(stderr, "bench_windowpoll: no txtTimerSet\n");
        return 1;
    }
    period->setText(parser.value("period"));
    Controller &c = window.controller();
    PollProbe probe(
        c.polling(), c.transport(), [&] { press(window, "cmdOneM"); },
        [&] { press(window, "cmdStopOnce"); });
    probe.run(parser.value("seconds").toInt());
    return 0;
}
