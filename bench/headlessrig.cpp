#include "headlessrig.h"

std::optional<SettingsFile> comm4Settings(const QTemporaryDir &dir, int baud, QString *error)
{
    if (!dir.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder for comm.set");
        return std::nullopt;
    }
    const SettingsFile settings(dir.filePath(QString::fromLatin1(SettingsFile::kFileName)));
    const QString failure =
        settings.write(CommSettings{qint16(HeadlessRig::kComNumber), qint16(baud)});
    if (!failure.isEmpty()) {
        *error = failure;
        return std::nullopt;
    }
    return settings;
}

PortNames comm4Names(const QString &device)
{
    PortNames names;
    names.setDevice(HeadlessRig::kComNumber, device);
    return names;
}

bool HeadlessRig::open(const QString &device, int baud, QString *error)
{
    const auto settings = comm4Settings(m_dir, baud, error);
    if (!settings)
        return false;
    m_controller = std::make_unique<Controller>(m_form, *settings, comm4Names(device));
    m_controller->load();
    if (!m_controller->MSComm1().portOpen() || !m_controller->state().CommReady) {
        const QStringList boxes = m_form.takeMessages();
        *error =
            QStringLiteral("COM4 on %1 did not open: %2")
                .arg(device, boxes.isEmpty() ? QStringLiteral("no message") : boxes.join("; "));
        return false;
    }
    return true;
}
