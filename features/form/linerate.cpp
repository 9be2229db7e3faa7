/*
 * Compares the rate shown in Combo2 with the port's own and words the difference for a tooltip. It
 * also puts the window on a given port and rate by working its lists and its button, so the change
 * takes the same path as an operator's click. mark() and line() only read; apply() changes the
 * window.
 */
#include "features/form/linerate.h"

#include "features/form/controller.h"
#include "features/form/windowfields.h"
#include "port/commport.h"
#include "text/fieldnumber.h"

LineRate::Mark LineRate::mark(const WindowFields &fields, const CommPort &port)
{
    Mark m;
    if (port.mapsToNetwork()) {
        // The line is behind a device server or a gateway: its rate is set there.
        m.toolTip = tr("COM%1 是网络设备 %2：线路的速率由串口服务器或网关设定，这里的波特率不用于"
                       "线路。")
                        .arg(port.commPort())
                        .arg(port.deviceName());
        return m;
    }
    const QString shown = fields.text(Controls::Combo2).trimmed();
    const auto boxRate = fieldNumber(shown);
    // A box that holds no number counts as differing too. With the port at 9600, a box showing
    // 19200 sets the mark and adds the second line of the tip.
    m.differs = !boxRate || *boxRate != port.baudRate();
    m.toolTip = port.portOpen() ? tr("线路上的速率：%1 波特（%2 已打开）")
                                      .arg(port.baudRate())
                                      .arg(QStringLiteral("COM%1").arg(port.commPort()))
                                : tr("%1 未打开；打开时的速率：%2 波特")
                                      .arg(QStringLiteral("COM%1").arg(port.commPort()))
                                      .arg(port.baudRate());
    if (m.differs)
        m.toolTip += QLatin1Char('\n') +
                     tr("框中的“%1”尚未用于线路：选定速率后按“保存设置”才改用它。").arg(shown);
    return m;
}

QString LineRate::line(int commPort, qint32 baud)
{
    if (baud <= 0) // a network port: the rate is the device server's
        return tr("COM%1").arg(commPort);
    return tr("COM%1，%2 波特").arg(commPort).arg(baud);
}

QString LineRate::line(const CommPort &port)
{
    return line(port.commPort(), port.baudRate());
}

LineRate::Applied LineRate::apply(Controller &controller, int commPort, qint32 baud)
{
    WindowFields &fields = controller.fields();
    const auto entryOf = [&fields](const char *list, const QString &text) {
        for (int i = 0; i < fields.listCount(list); ++i)
            if (fields.listEntry(list, i) == text)
                return i;
        return -1;
    };
    // Both entries are looked up before either is selected, so a missing one leaves the window
    // untouched. If both are missing, the port is the one reported.
    const int port = entryOf(Controls::Combo1, QStringLiteral("COM%1").arg(commPort));
    const int rate = entryOf(Controls::Combo2, QString::number(baud));
    if (port < 0)
        return Applied::NoSuchPort;
    if (rate < 0)
        return Applied::NoSuchRate;
    fields.selectEntry(Controls::Combo1, port);
    fields.selectEntry(Controls::Combo2, rate);
    // The click comes after both selections because it works from what the lists show. The result
    // is then read from the port itself, so Closed means the click did not leave it open.
    controller.click(Controls::cmdCom);
    return controller.MSComm1().portOpen() ? Applied::Open : Applied::Closed;
}
