#include "cli/recordsrun.h"

#include "cli/output.h"
#include "features/calibrationstore.h"
#include "features/certificate.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

namespace {

int unreadable(const CalibrationStore &store, const CalibrationStore::Status &s)
{
    note(Cli::tr("cannot read %1: %2 (%3)").arg(store.path(), problemText(s.problem), s.detail));
    return ExitCode::NotStored;
}

QString word(const std::optional<int> &w)
{
    return w ? QString::number(*w) : QStringLiteral("-");
}

} // namespace

int runRecords(const Arguments &args)
{
    CalibrationStore store;
    if (args.certificate) {
        std::optional<CalibrationRecord> record;
        if (const CalibrationStore::Status s = store.record(*args.certificate, &record); !s.ok())
            return unreadable(store, s);
        if (!record) {
            note(Cli::tr("no record %1 in %2 (see phcal-cli records)")
                     .arg(*args.certificate)
                     .arg(store.path()));
            return ExitCode::Usage;
        }
        QString error;
        if (!Certificate::write(*record, args.out, &error)) {
            note(Cli::tr("cannot write the certificate: %1").arg(error));
            return ExitCode::Usage;
        }
        return ExitCode::Ok;
    }
    RecordFilter filter;
    filter.tag = args.tag;
    if (args.addressGiven)
        filter.address = args.address.toInt();
    QList<CalibrationRecord> records;
    if (const CalibrationStore::Status s = store.list(filter, &records); !s.ok())
        return unreadable(store, s);
    if (args.csv) {
        std::fputs(qUtf8Printable(CalibrationRecordFile::csv(records)), stdout);
        std::fflush(stdout);
        return ExitCode::Ok;
    }
    for (const CalibrationRecord &r : records)
        emitResult(
            args.json, CalibrationRecordFile::json(r),
            QStringLiteral("%1  %2  %3  address %4  %5  raw %6/%7  coefficient %8  "
                           "word %9/%10  %11")
                .arg(r.id)
                .arg(CalibrationRecordFile::utcText(r.utcMs), r.tag)
                .arg(r.address)
                .arg(r.bufferPair)
                .arg(r.alkaline.raw)
                .arg(r.acid.raw)
                .arg(r.coefficient, word(r.wordWritten), word(r.wordReadBack),
                     r.verified ? QStringLiteral("verified") : QStringLiteral("NOT verified")));
    return ExitCode::Ok;
}

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    bool certificate = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        certificate = certificate || std::strcmp(argv[i], "--certificate") == 0 ||
                      std::strncmp(argv[i], "--certificate=", 14) == 0;
    if (!certificate)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}
