// phcal-certificate ID FILE: writes the certificate of calibration record ID as a PDF. The
// certificate draws text, which takes Qt GUI; phcal-cli records --certificate runs this
// program for it, so the tool itself never loads Qt GUI and starts as fast as without it.

#include "cli/clitext.h"
#include "features/calibration/calibrationstore.h"
#include "features/calibration/certificate.h"
#include "translations/language.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// The exit status as phcal-cli states it: 2 no such record or no file, 6 no records.
constexpr int kUsage = 2;
constexpr int kNotStored = 6;

int fail(int status, const QString &what)
{
    std::fprintf(stderr, "phcal-cli: %s\n", qUtf8Printable(what));
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // No display needed: the page is drawn into the file alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InterfaceLanguage::apply(InterfaceLanguage::ofLocale());
    const QStringList args = QGuiApplication::arguments();
    bool whole = false;
    const qint64 id = args.size() == 3 ? args[1].toLongLong(&whole) : 0;
    if (!whole || id < 1)
        return fail(kUsage, Cli::tr("usage: phcal-certificate ID FILE"));

    CalibrationStore store;
    std::optional<CalibrationRecord> record;
    if (const CalibrationStore::Status s = store.record(id, &record); !s.ok())
        return fail(kNotStored, Cli::tr("cannot read %1: %2").arg(store.path(), describe(s)));
    if (!record)
        return fail(
            kUsage,
            Cli::tr("no record %1 in %2 (see phcal-cli records)").arg(id).arg(store.path()));
    QString error;
    if (!Certificate::write(*record, args[2], &error))
        return fail(kUsage, Cli::tr("cannot write the certificate: %1").arg(error));
    return 0;
}
