// phcal-certificate ID FILE [STORE]: writes the certificate of calibration record ID of the
// records database STORE (the default one without it) as a PDF. The
// certificate draws text, which takes Qt GUI; phcal-cli records --certificate runs this
// program for it, so the tool itself never loads Qt GUI and starts as fast as without it.

#include "cli/arguments.h"
#include "cli/clitext.h"
#include "features/calibration/calibrationstore.h"
#include "features/calibration/certificate.h"
#include "files/descriptorwrite.h"
#include "files/filemodes.h"
#include "translations/language.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

int fail(int status, const QString &what)
{
    std::fprintf(stderr, "phcal-cli: %s\n", qUtf8Printable(what));
    return status;
}

// The tool's stderr holds its own notes: what Qt GUI says while it draws (no runtime folder, a
// font's cache) is not for the operator, and a fault it cannot go on from is one of ours.
void onlyFaults(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "phcal-cli: %s\n", qUtf8Printable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    // A descriptor closed by the caller is held on /dev/null before anything opens its number.
    holdStandardDescriptors();
    FileModes::keepOthersFromWriting();
    // No display needed: the page is drawn into the file alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(onlyFaults);
    QGuiApplication app(argc, argv);
    InterfaceLanguage::apply(InterfaceLanguage::ofLocale(QLocale::system(), Language::English));
    const QStringList args = QGuiApplication::arguments();
    bool whole = false;
    const qint64 id = args.size() == 3 || args.size() == 4 ? args[1].toLongLong(&whole) : 0;
    if (!whole || id < 1)
        return fail(ExitCode::Usage, Cli::tr("usage: phcal-certificate ID FILE [STORE]"));

    CalibrationStore store(args.size() == 4 ? args[3] : CalibrationStore::defaultPath());
    store.setMakeWhenMissing(false);
    std::optional<CalibrationRecord> record;
    if (const CalibrationStore::Status s = store.record(id, &record); !s.ok())
        return fail(ExitCode::NotStored,
                    Cli::tr("cannot read %1: %2").arg(store.shownLocation(), describe(s)));
    if (!record)
        return fail(ExitCode::Usage, Cli::tr("no record %1 in %2 (see phcal-cli records)")
                                         .arg(id)
                                         .arg(store.shownLocation()));
    if (const WriteError e = Certificate::write(*record, args[2]); !e.ok())
        return fail(ExitCode::IoFailed, Cli::tr("the certificate: %1").arg(e.describe()));
    return 0;
}
