#pragma once

#include "app/applicationlook.h"
#include "app/form/mainwindow.h"
#include "headlessrig.h"
#include "translations/language.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

// The real window as the program starts it (fonts, icon, the locale's language, shown, then
// loaded), with COM4 on a device through a comm.set of its own.
class WindowRig {
public:
    // What failed when the settings cannot be written; empty when the window is made.
    QString create(const QString &device, int baud)
    {
        if (const QString failed = writeComm4(m_dir, baud); !failed.isEmpty())
            return failed;
        applyApplicationLook();
        InterfaceLanguage::apply(InterfaceLanguage::ofLocale());
        m_window = std::make_unique<MainWindow>(comm4Settings(m_dir), comm4Names(device));
        m_window->centre();
        return {};
    }

    MainWindow &window() { return *m_window; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
};
