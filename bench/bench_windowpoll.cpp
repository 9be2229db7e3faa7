// Cyclic polling in the real window (offscreen): the period typed into txtTimerSet, the
// buttons cmdOneM and cmdStopOnce pressed, every reply drawn; with --open, windows of the menu
// bar open beside it (frmTraffic, frmTrend, ...), drawing every exchange too; with --log, the
// data log on (数据 → 开始记录…), and how many rows it holds at the end. The paint events a
// query costs are counted; with --paints, widget by widget on stderr.
//   bench_windowpoll --device PATH --baud 19200 [--period 50] [--seconds 60] [--registers 2]
//                    [--open frmTraffic,frmTrend] [--log [--log-file FILE]] [--paints]
#include "paintcount.h"
#include "pollprobe.h"
#include "windowrig.h"

#include "app/messageseam.h"

#include <QAbstractButton>
#include <QAction>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

namespace {
void press(MainWindow &window, const char *name)
{
    if (auto *button = qobject_cast<QAbstractButton *>(window.control(QString::fromLatin1(name))))
        button->click();
    else
        std::fprintf(stderr, "bench_windowpoll: no button %s\n", name);
}

// Lines of the file, and those that do not end with a line end.
std::pair<qint64, qint64> lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    qint64 whole = 0, cut = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        (line.endsWith('\n') ? whole : cut) += 1;
    }
    return {whole, cut};
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{"device", "serial device", "path"},
         {"baud", "line rate", "baud", "19200"},
         {"period", "polling period typed into txtTimerSet", "ms", "50"},
         {"seconds", "how long to poll", "s", "60"},
         {"registers", "register count typed into txtDataLength (4: pH and temperature)", "n", "2"},
         {"open", "windows to open beside the form, comma separated", "names"},
         {"log", "the data log on while polling"},
         {"log-file", "the data log's file (default: a scratch file)", "path"},
         {"paints", "the paint events of each widget, per query, on stderr"}});
    parser.process(app);

    WindowRig rig;
    if (const QString error = rig.create(parser.value("device"), parser.value("baud").toInt());
        !error.isEmpty()) {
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
    if (auto *count = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtDataLength"))))
        count->setText(parser.value("registers"));

    QTemporaryDir dir;
    const QString log = parser.isSet("log-file") ? parser.value("log-file")
                                                 : dir.filePath(QStringLiteral("log.csv"));
    QAction *logAction = window.menu().action(QStringLiteral("actLog"));
    if (parser.isSet("log")) {
        // The operator's answer to the file question.
        Seam::setHandler([&](QWidget *, const Seam::Asked &asked) {
            if (asked.kind != Seam::Asked::Kind::SaveFile)
                std::fprintf(stderr, "bench_windowpoll: %s\n", qPrintable(asked.message.text));
            return Seam::Answer{false, log};
        });
        logAction->trigger();
    }

    Controller &c = window.controller();
    PaintCount paints;
    PollProbe probe(
        c.polling(), c.transport(), c.cycle(),
        [&] {
            paints.start();
            press(window, "cmdOneM");
        },
        [&] {
            press(window, "cmdStopOnce");
            paints.stop();
        });
    probe.run(parser.value("seconds").toInt());
    const double queries = std::max<double>(1, double(c.polling().queriesSent()));
    bench::figure("paints_per_query", double(paints.paints()) / queries);
    bench::figure("painted_px_per_query", double(paints.pixels()) / queries);
    if (parser.isSet("paints"))
        paints.print(stderr, queries);
    if (parser.isSet("log")) {
        logAction->trigger();
        const auto [whole, cut] = lines(log);
        bench::figure("log_rows", double(whole - 1));
        bench::figure("log_cut_lines", double(cut));
    }
    return 0;
}
