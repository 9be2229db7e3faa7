// Cyclic polling on the headless form: the window's logic without widgets.
//   bench_poll --device PATH --baud 19200 [--period 50] [--seconds 60] [--line-stamps FILE]
//              [--health]
// --line-stamps names the file of phcal-sim --stamps: the receive event after each reply's last
// byte is measured as well; --health keeps the line's health counters as poll --health does.
#include "features/health/healthboard.h"
#include "features/health/porthealth.h"
#include "headlessrig.h"
#include "pollprobe.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"device", "serial device", "path"},
                       {"baud", "line rate", "baud", "19200"},
                       {"period", "polling period typed into txtTimerSet", "ms", "50"},
                       {"seconds", "how long to poll", "s", "60"},
                       {"line-stamps", "the simulator's stamps of each reply's last byte", "file"},
                       {"health", "keep the line's health counters while polling"}});
    parser.process(app);

    HealthBoard health;
    HeadlessRig rig;
    if (const QString error = rig.open(parser.value("device"), parser.value("baud").toInt());
        !error.isEmpty()) {
        std::fprintf(stderr, "bench_poll: %s\n", qPrintable(error));
        return 1;
    }
    Controller &c = rig.controller();
    rig.form().setText("txtTimerSet", parser.value("period"));
    QMetaObject::Connection feed;
    if (parser.isSet("health"))
        feed = PortHealth::feed(c.transport(), c.MSComm1(), health, &c.transport());
    PollProbe probe(
        c.polling(), c.transport(), c.cycle(), [&] { c.click("cmdOneM"); },
        [&] { c.click("cmdStopOnce"); });
    probe.setLineStamps(parser.value("line-stamps"));
    probe.run(parser.value("seconds").toInt());
    QObject::disconnect(feed); // the rig's end may still publish records
    if (!rig.form().messages().isEmpty()) {
        std::fprintf(stderr, "bench_poll: message box: %s\n",
                     qPrintable(rig.form().messages().first().text));
        return 1;
    }
    return 0;
}
