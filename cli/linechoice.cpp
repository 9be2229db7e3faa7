#include "cli/linechoice.h"

#include "cli/output.h"
#include "features/form/startup.h"

#include <QFileInfo>

namespace {

// Whether a read of the file found one to read: without one (a build tree, a package without
// its default) the defaults are all there is, and not worth a warning.
bool foundFile(const SettingsFile &settings)
{
    return QFileInfo::exists(settings.path()) || (!settings.fallbackReadPath().isEmpty() &&
                                                  QFileInfo::exists(settings.fallbackReadPath()));
}

} // namespace

QString LineChoice::label() const
{
    return QStringLiteral("COM%1 (%2)").arg(commNum).arg(device());
}

LineChoice chooseLine(const Arguments &args)
{
    LineChoice line;
    const CommSettingsRead saved = line.settings.read();
    // Never opened (a FIFO would hold the open for ever), and not passed over either.
    if (saved.error.kind == SettingsError::Kind::NotAFile) {
        note(saved.error.describe());
        line.refused = true;
        return line;
    }
    const CommSettings defaults = portDefaults(saved);
    if (!saved.ok() && args.verbose && foundFile(line.settings))
        note(saved.error.describe() +
             Cli::tr("; using COM%1 at %2 baud").arg(defaults.CommNum).arg(defaults.CommRate));
    line.commNum = args.port.value_or(defaults.CommNum);
    line.commRate = args.baud.value_or(defaults.CommRate);
    line.names = PortNames::fromEnvironment();
    for (const QString &mapping : std::as_const(args.portMappings))
        line.names.addMapping(mapping);
    if (!args.device.isEmpty())
        line.names.setDevice(line.commNum, args.device);
    return line;
}
