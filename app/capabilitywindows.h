#pragma once

#include <QString>

class Controller;
class QWidget;
class SensorBus;
class TrafficStore;
class TrendRecorder;
class WindowMenu;

// What the windows behind the menu are made on: the main window's controller and menu, and
// what lives from start-up for them (the trend's readings, the traffic history, the one bus
// of the scan and the watch).
struct CapabilityParts {
    Controller &controller;
    WindowMenu &menu;
    TrendRecorder &trend;
    TrafficStore &traffic;
    SensorBus &bus;
};

// Makes the window of the menu named windowName ("frmTrend") on parent; null for a name it
// does not make.
using CapabilityMaker = QWidget *(*)(const QString &windowName, const CapabilityParts &parts,
                                     QWidget *parent);

// The capability windows themselves. The program keeps them, and the libraries only they use
// (Qt Charts, Qt SQL), in a library of their own, loaded the first time one is opened, so that
// start-up does not load them; the tests link them in.
QWidget *makeCapabilityWindow(const QString &windowName, const CapabilityParts &parts,
                              QWidget *parent);

// The name under which the windows library exports makeCapabilityWindow.
inline constexpr char kCapabilityEntry[] = "phcal_make_capability_window";

// The maker, however it is reached: linked in (linkedwindows.cpp) or from the windows library
// (windowslibrary.cpp); or, when it cannot be had, what failed and what to do.
struct CapabilityMakerFound {
    CapabilityMaker make = nullptr;
    QString error; // when make is null
};
CapabilityMakerFound capabilityMaker();
