// Cyclic polling in the real window (offscreen) with the trend open and the data log on: the
// same run as bench_windowpoll, and how many rows the log holds at the end.
//   bench_trendpoll --device PATH --baud 19200 [--period 50] [--seconds 60] [--log FILE]
//                   [--registers 2]
#include "pollprobe.h"
#include "windowrig.h"

#include "app/messageseam.h"

#include <QAbstractButton>
#include <QAction>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>

#include <cstdio>

namespace {
// click() runs the button's connected slots before returning. A missing button is only reported,
// and the run goes on.
void press(MainWindow &window, const char *name)
{
    if (auto *button = qobject_cast<QAbstractButton *>(window.control(QString::fromLatin1(name))))
        button->click();
    else
        std::fprintf(stderr, "bench_trendpoll: no button %s\n", name);
}

// Lines of the file, and those that do not end with a line end.
std::pair<qint64, qint64> lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {0, 0};
    qint64 whole = 0, cut = 0;
    while (!f.atEnd()) {
        // readLine keeps the line end, so only the last line can be cut: "a\nb\nc" gives two whole
        // lines and one cut.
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
    parser.addOptions({{"device", "serial device", "path"},
                       {"baud", "line rate", "baud", "19200"},
                       {"period", "polling period typed into txtTimerSet", "ms", "50"},
                       {"seconds", "how long to poll", "s", "60"},
                       {"log", "the data log's file", "path"},
                       {"registers",
                        "register count typed into txtDataLength (4: pH and "
                        "temperature)",
                        "n", "2"}});
    parser.process(app);

    WindowRig rig;
    QString error;
    if (!rig.create(parser.value("device"), parser.value("baud").toInt(), &error)) {
        std::fprintf(stderr, "bench_trendpoll: %s\n", qPrintable(error));
        return 1;
    }
    MainWindow &window = rig.window();
    window.show();
    window.load();
    // The port can be judged only after load(), the start-up that opens it.
    if (!window.controller().MSComm1().portOpen()) {
        std::fprintf(stderr, "bench_trendpoll: COM4 on %s did not open\n",
                     qPrintable(parser.value("device")));
        return 1;
    }
    // The period field is required, since without it the run would not poll at the requested rate;
    // the register count below is set only if its field exists. Both are typed before polling
    // starts.
    auto *period = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtTimerSet")));
    if (!period) {
        std::fprintf(stderr, "bench_trendpoll: no txtTimerSet\n");
        return 1;
    }
    period->setText(parser.value("period"));
    if (auto *count = qobject_cast<QLineEdit *>(window.control(QStringLiteral("txtDataLength"))))
        count->setText(parser.value("registers"));

    // The folder is deleted with this object, so it has to live until the log's lines have been
    // counted at the end of main.
    QTemporaryDir dir;
    const QString log =
        parser.isSet("log") ? parser.value("log") : dir.filePath(QStringLiteral("log.csv"));
    // The operator's answer to the file question.
    Seam::setHandler([&](QWidget *, const Seam::Asked &asked) {
        // Other questions are printed to stderr so that they show up in the run's output, yet they
        // receive the same answer as the file question.
        if (asked.kind != Seam::Asked::Kind::SaveFile)
            std::fprintf(stderr, "bench_trendpoll: %s\n", qPrintable(asked.message.text));
        return Seam::Answer{false, log};
    });
    window.menu().open(QStringLiteral("frmTrend"));
    // This switches the log on and raises the file question, so the handler must already be in
    // place.
    window.menu().action(QStringLiteral("actLog"))->trigger();

    Controller &c = window.controller();
    PollProbe probe(
        c.polling(), c.transport(), [&] { press(window, "cmdOneM"); },
        [&] { press(window, "cmdStopOnce"); });
    probe.run(parser.value("seconds").toInt());
    // The same action triggered again switches the log off, before its file is read back.
    window.menu().action(QStringLiteral("actLog"))->trigger();
    const auto [whole, cut] = lines(log);
    // One line is taken off for the heading: 1201 whole lines give 1200 rows. A result of -1 means
    // the file was empty, could not be opened or held no whole line.
    bench::figure("log_rows", double(whole - 1));
    bench::figure("log_cut_lines", double(cut));
    return 0;
}
