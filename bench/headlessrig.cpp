/*
 * Starts a Controller without a window, from a comm.set written into a temporary folder and a port
 * table that points COM4 at the given device. Failures travel as text, and an empty string means
 * success.
 */
#include "headlessrig.h"

SettingsFile comm4Settings(const QTemporaryDir &dir)
{
    return SettingsFile(dir.filePath(QString::fromLatin1(SettingsFile::kFileName)));
}

QString writeComm4(const QTemporaryDir &dir, int baud)
{
    if (!dir.isValid())
        return QStringLiteral("cannot make a temporary folder for comm.set");
    return comm4Settings(dir)
        .write(CommSettings{qint16(HeadlessRig::kComNumber), qint16(baud)})
        .describe();
}

PortNames comm4Names(const QString &device)
{
    PortNames names;
    names.setDevice(HeadlessRig::kComNumber, device);
    return names;
}

QString HeadlessRig::open(const QString &device, int baud)
{
    if (const QString failed = writeComm4(m_dir, baud); !failed.isEmpty())
        return failed;
    m_controller = std::make_unique<Controller>(m_form, comm4Settings(m_dir), comm4Names(device));
    m_controller->load();
    // Success is read from the controller's state after load(), and both conditions must hold;
    // otherwise the messages the form collected become the error text.
    if (!m_controller->MSComm1().portOpen() || !m_controller->state().CommReady) {
        const QStringList boxes = m_form.takeMessages();
        return QStringLiteral("COM4 on %1 did not open: %2")
            .arg(device, boxes.isEmpty() ? QStringLiteral("no message") : boxes.join("; "));
    }
    return {};
}
