#pragma once

#include "features/form/controller.h"
#include "features/form/headlessform.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A comm.set in dir naming COM4 and the rate, as an operator would have saved it; PortNames
// mapping COM4 onto the device.
std::optional<SettingsFile> comm4Settings(const QTemporaryDir &dir, int baud, QString *error);
PortNames comm4Names(const QString &device);

// The window's logic on the headless form, with COM4 opened on a device by the window's own
// start-up (a comm.set naming COM4 and the rate, as an operator would have saved it).
class HeadlessRig {
public:
    static constexpr int kComNumber = 4;

    // False, with the reason in *error, when the port did not open.
    bool open(const QString &device, int baud, QString *error);

    HeadlessForm &form() { return m_form; }
    Controller &controller() { return *m_controller; }

private:
    QTemporaryDir m_dir;
    HeadlessForm m_form;
    std::unique_ptr<Controller> m_controller;
};
