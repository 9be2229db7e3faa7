#pragma once

#include "features/form/controller.h"
#include "features/form/headlessform.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The comm.set of dir, naming COM4 and the rate as an operator would have saved it; what
// failed, or empty when it is written.
QString writeComm4(const QTemporaryDir &dir, int baud);
SettingsFile comm4Settings(const QTemporaryDir &dir);
// PortNames mapping COM4 onto the device.
PortNames comm4Names(const QString &device);

// The window's logic on the headless form, with COM4 opened on a device by the window's own
// start-up (a comm.set naming COM4 and the rate, as an operator would have saved it).
class HeadlessRig {
public:
    static constexpr int kComNumber = 4;

    // What failed when the port did not open; empty when it did.
    QString open(const QString &device, int baud);

    HeadlessForm &form() { return m_form; }
    Controller &controller() { return *m_controller; }

private:
    QTemporaryDir m_dir;
    HeadlessForm m_form;
    std::unique_ptr<Controller> m_controller;
};
