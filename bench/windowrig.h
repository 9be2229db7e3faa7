#pragma once

#include "app/applicationlook.h"
#include "app/form/mainwindow.h"
#include "headlessrig.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

// The real window as the program starts it (fonts, icon, shown, then loaded), with COM4 on
// a device through a comm.set of its own.
class WindowRig {
public:
    // False, with the reason in *error, when the settings cannot be written.
    bool create(const QString &device, int baud, QString *error)
    {
        const auto settings = comm4Settings(m_dir, baud, error);
        if (!settings)
            return false;
        applyApplicationLook();
        m_window = std::make_unique<MainWindow>(*settings, comm4Names(device));
        m_window->centre();
        return true;
    }

    MainWindow &window() { return *m_window; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
};
