#pragma once

#include <QCoreApplication>
#include <QString>

class CommPort;
class Controller;
class WindowFields;

// The rate the window's line runs at, beside the one 波特率 (Combo2) shows: only 保存设置 takes
// the rate from the box, so picking a rate there, or another port, leaves the line as it was.
class LineRate {
    Q_DECLARE_TR_FUNCTIONS(LineRate)
public:
    struct Mark {
        bool differs = false; // the box shows another rate than the line's
        QString toolTip;      // Combo2's and the mark's: the line's rate, and the box's if other
    };
    static Mark mark(const WindowFields &fields, const CommPort &port);

    // The port and the rate a feature reads a sensor at: "COM4，9600 波特".
    static QString line(int commPort, qint32 baud);
    static QString line(const CommPort &port);

    enum class Applied { Open, Closed, NoSuchPort, NoSuchRate };
    // Puts the window on COM<commPort> at baud as its own 保存设置 does (the two lists set, then
    // cmdCom, with its messages): the port reopened and the choice kept in comm.set.
    static Applied apply(Controller &controller, int commPort, qint32 baud);
};
