#include "cli/recordsrun.h"

#include "cli/output.h"
#include "cli/recordschainrun.h"
#include "cli/recordsduerun.h"
#include "features/calibration/calibrationstore.h"
#include "features/calibration/recordhistory.h"
#include "features/calibration/recordsschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

int unreadable(const CalibrationStore &store, const CalibrationStore::Status &s)
{
    note(Cli::tr("cannot read %1: %2").arg(store.shownLocation(), describe(s)));
    return ExitCode::NotStored;
}

// phcal-certificate: beside phcal-cli in a build tree, in its libexec folder once installed.
QString certificateProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString &candidate :
         {here.filePath(QStringLiteral("phcal-certificate")),
          here.filePath(QStringLiteral(PHCAL_LIBEXEC_FROM_BIN "/phcal-certificate"))})
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    return {};
}

// The certificate is drawn by a program of its own, the only one of phcal-cli's that loads
// Qt GUI; it says what went wrong itself, on the same stderr.
int writeCertificate(const Arguments &args)
{
    const QString program = certificateProgram();
    if (program.isEmpty()) {
        note(Cli::tr("phcal-certificate is not installed beside phcal-cli"));
        return ExitCode::Internal;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(program, {QString::number(*args.certificate), args.out, storeOf(args)});
    const bool finished = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
    // Its notes are ours: said again as phcal-cli's own, so a failure's JSON names it.
    const QString prefix = QStringLiteral("phcal-cli: ");
    for (const QString &line :
         QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix))
            note(line.mid(prefix.size()));
        else
            writeLine(stderr, line);
    }
    if (!finished) {
        note(Cli::tr("%1 did not finish: %2").arg(program, p.errorString()));
        return ExitCode::Internal;
    }
    return p.exitCode();
}

} // namespace

QString storeOf(const Arguments &args)
{
    return args.store.isEmpty() ? CalibrationStore::defaultPath() : args.store;
}

// What the line of a record does not say: its verdict, a correction, where it came from.
QString annotations(const CalibrationRecord &r)
{
    QString out;
    if (r.verdict != Acceptance::None)
        out += QStringLiteral(", ") + acceptanceWord(r.verdict);
    if (r.corrects)
        out += Cli::tr(" (corrects record %1: %2)")
                   .arg(QString::number(*r.corrects), oneLine(r.correctionReason));
    if (!r.provenanceHash.isEmpty())
        out += Cli::tr(" (imported; its hash there %1)").arg(r.provenanceHash);
    return out;
}

// The same calibration, whatever number the store gave it.
bool sameRecord(const CalibrationRecord &a, const CalibrationRecord &b)
{
    return a.utcMs == b.utcMs && a.tag == b.tag && a.address == b.address && a.port == b.port &&
           a.coefficient == b.coefficient && a.wordWritten == b.wordWritten &&
           a.wordReadBack == b.wordReadBack && a.verified == b.verified &&
           a.operatorName == b.operatorName && a.note == b.note &&
           a.correctionReason == b.correctionReason;
}

// records --import: a record offered when the store could not take it, or an export, stored.
int importRecords(const Arguments &args)
{
    QFile file;
    const bool opened = args.import == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(args.import), file.open(QIODevice::ReadOnly));
    if (!opened) {
        note(Cli::tr("cannot read %1: %2").arg(args.import, file.errorString()));
        return ExitCode::IoFailed;
    }
    QList<CalibrationRecord> records;
    if (const CalibrationRecordFile::ReadError e =
            CalibrationRecordFile::read(file.readAll(), &records);
        !e.ok()) {
        note(Cli::tr("%1 is no file of records: %2").arg(args.import, e.describe()));
        return ExitCode::Usage;
    }
    if (records.isEmpty()) { // an export of no records: the store is not touched
        note(Cli::tr("%1 holds no record; nothing was stored").arg(args.import));
        return ExitCode::Ok;
    }
    // In the order they were stored where they come from (a list is newest first): the chain
    // they enter links them in that order.
    std::stable_sort(records.begin(), records.end(),
                     [](const CalibrationRecord &a, const CalibrationRecord &b) {
                         const qint64 x = a.enteredUtcMs ? a.enteredUtcMs : a.utcMs;
                         const qint64 y = b.enteredUtcMs ? b.enteredUtcMs : b.utcMs;
                         return x < y;
                     });
    CalibrationStore store(storeOf(args));
    // The same record has the same tag: only that tag's records are read, once each (a store
    // of 100,000 records read whole made storing one take seconds).
    QHash<QString, QList<CalibrationRecord>> storedByTag;
    for (CalibrationRecord &r : records) {
        auto tagged = storedByTag.find(r.tag);
        if (tagged == storedByTag.end()) {
            QList<CalibrationRecord> those;
            if (const CalibrationStore::Status s = store.list({r.tag, {}}, &those); !s.ok())
                return unreadable(store, s);
            tagged = storedByTag.insert(r.tag, those);
        }
        QList<CalibrationRecord> &stored = *tagged;
        const auto already =
            std::find_if(stored.cbegin(), stored.cend(),
                         [&r](const CalibrationRecord &s) { return sameRecord(s, r); });
        if (already != stored.cend()) {
            note(Cli::tr("the record of %1 at %2 is stored already, as record %3")
                     .arg(oneLine(r.tag), CalibrationRecordFile::utcText(r.utcMs),
                          QString::number(already->id)));
            continue;
        }
        if (const CalibrationStore::Status s = store.add(r, &r.id); !s.ok()) {
            note(Cli::tr("the record was not stored in %1: %2")
                     .arg(store.shownLocation(), describe(s)));
            return ExitCode::NotStored;
        }
        stored.append(r);
        if (const int status =
                reported(emitResult(args.json, CalibrationRecordFile::json(r), recordLine(r)));
            status != ExitCode::Ok)
            return status;
    }
    return ExitCode::Ok;
}

// records --migrate: the store brought up to date by its owner, as opening it for writing
// does; a store that is not there is not made.
int migrateStore(const Arguments &args)
{
    CalibrationStore store(storeOf(args));
    store.setMakeWhenMissing(false);
    store.setMigrateAllowed(true);
    if (const CalibrationStore::Status s = store.open(); !s.ok())
        return unreadable(store, s);
    if (store.foundVersion() < CalibrationStore::kSchemaVersion)
        note(Cli::tr("%1: schema version %2 brought up to %3")
                 .arg(store.shownLocation())
                 .arg(store.foundVersion())
                 .arg(CalibrationStore::kSchemaVersion));
    else
        note(Cli::tr("%1: schema version %2, up to date")
                 .arg(store.shownLocation())
                 .arg(store.foundVersion()));
    return ExitCode::Ok;
}

// records --correct ID: a new record, the corrected one's fields with the changes given,
// naming it and why; the corrected one stays as it was.
int correctRecord(const Arguments &args)
{
    CalibrationStore store(storeOf(args));
    store.setMakeWhenMissing(false);
    std::optional<CalibrationRecord> old;
    if (const CalibrationStore::Status s = store.record(*args.correct, &old); !s.ok())
        return unreadable(store, s);
    if (!old) {
        note(Cli::tr("no record %1 in %2 (see phcal-cli records)")
                 .arg(*args.correct)
                 .arg(store.shownLocation()));
        return ExitCode::Usage;
    }
    CalibrationRecord r = *old;
    r.corrects = old->id;
    r.correctionReason = args.reason;
    if (!args.tag.isEmpty())
        r.tag = args.tag;
    if (!args.operatorName.isEmpty())
        r.operatorName = args.operatorName;
    if (args.note)
        r.note = *args.note;
    r.hash.clear();
    r.provenanceHash.clear();
    r.chainedUtcMs = 0;
    if (const CalibrationStore::Status s = store.add(r); !s.ok()) {
        note(Cli::tr("the correction was not stored in %1: %2")
                 .arg(store.shownLocation(), describe(s)));
        return ExitCode::NotStored;
    }
    const CalibrationRecord &stored = store.lastStored();
    return reported(emitResult(args.json, CalibrationRecordFile::json(stored),
                               recordLine(stored) + annotations(stored)));
}

int runRecords(const Arguments &args)
{
    if (args.schemaSql)
        return reported(writeOut(RecordsSchema::postgresqlScript().toUtf8()));
    if (args.verify)
        return verifyChain(args);
    if (args.head)
        return printHead(args);
    if (args.due)
        return printDue(args);
    if (args.correct)
        return correctRecord(args);
    if (args.certificate)
        return writeCertificate(args);
    if (!args.import.isEmpty())
        return importRecords(args);
    if (args.migrate)
        return migrateStore(args);
    CalibrationStore store(storeOf(args));
    store.setMakeWhenMissing(false);
    RecordFilter filter;
    filter.tag = args.tag;
    if (args.addressGiven)
        filter.address = args.address.toInt();
    QList<CalibrationRecord> records;
    if (const CalibrationStore::Status s = store.list(filter, &records); !s.ok())
        return unreadable(store, s);
    if (args.csv)
        return reported(writeOut(CalibrationRecordFile::csv(records).toUtf8()));
    // Newest first, each line after the record's time; a corrected record only in its
    // correction's history.
    for (const RecordVersion &v : latestVersions(records)) {
        QList<CalibrationRecord> shown{v.record};
        if (args.history)
            shown += v.history;
        for (const CalibrationRecord &r : shown) {
            const QString prefix = &r == &shown.first() ? QString() : QStringLiteral("  was: ");
            if (const int status =
                    reported(emitResult(args.json, CalibrationRecordFile::json(r),
                                        prefix + CalibrationRecordFile::utcText(r.utcMs) +
                                            QLatin1Char(' ') + recordLine(r) + annotations(r)));
                status != ExitCode::Ok)
                return status;
        }
    }
    return ExitCode::Ok;
}
