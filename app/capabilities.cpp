#include "app/capabilities.h"

#include "app/capabilitywindows.h"
#include "app/messageseam.h"
#include "app/stream/datalogaction.h"
#include "app/windowmenu.h"
#include "features/bus/sensorbus.h"
#include "features/form/controller.h"
#include "features/stream/trafficstore.h"
#include "features/trend/trendrecorder.h"

#include <QDateTime>
#include <QWidget>

#include <cstdio>

void addCapabilities(WindowMenu &menu, Controller &c)
{
    // The trend records from start-up, so it shows what came before it was opened; its rings
    // take memory only as readings come.
    auto *trend = new TrendRecorder(TrendRing::kDefaultCapacity, menu.mainWindow());
    trend->listen(c.transport());
    trend->setLine([&c] { return SensorNames::lineOf(c.MSComm1()); });
    QObject::connect(&c.MSComm1(), &LinePort::lost, trend,
                     [trend] { trend->lineGone(QDateTime::currentMSecsSinceEpoch()); });
    // The traffic history too: every frame since start-up, not since its window opened.
    auto *traffic =
        new TrafficStore(c.transport(), TrafficHistory::kDefaultCapacity, menu.mainWindow());
    new DataLogAction(menu, c);
    // The scan and the watch share the line, and one bus keeps them apart.
    auto *bus = new SensorBus(c);
    const CapabilityParts parts{c, menu, *trend, *traffic, *bus};
    const auto factory = [parts](const QString &windowName) {
        return [parts, windowName](QWidget *parent) -> QWidget * {
            const CapabilityMakerFound found = capabilityMaker();
            if (!found.make) {
                std::fprintf(stderr, "phcal: %s\n", qPrintable(found.error));
                showMessage(parent, Message{found.error, QString(), true});
                return nullptr;
            }
            return found.make(windowName, parts, parent);
        };
    };
    const struct {
        const char *action;
        const char *window;
    } entries[] = {{"actTraffic", "frmTraffic"},
                   {"actTrend", "frmTrend"},
                   {"actCalibrate", "frmCalibration"},
                   {"actRecords", "frmRecords"},
                   {"actScan", "frmScan"},
                   {"actWatch", "frmWatch"},
                   {"actMonitor", "frmMonitor"},
                   {"actLineSettings", "frmLineSettings"}};
    for (const auto &entry : entries) {
        const QString window = QString::fromLatin1(entry.window);
        menu.addWindow(QString::fromLatin1(entry.action), window, factory(window));
    }
}
