#include "cli/recordsrun.h"

#include "cli/output.h"
#include "features/calibration/calibrationstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

int unreadable(const CalibrationStore &store, const CalibrationStore::Status &s)
{
    note(Cli::tr("cannot read %1: %2").arg(store.path(), describe(s)));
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
    p.start(program, {QString::number(*args.certificate), args.out});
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

int runRecords(const Arguments &args)
{
    if (args.certificate)
        return writeCertificate(args);
    CalibrationStore store;
    RecordFilter filter;
    filter.tag = args.tag;
    if (args.addressGiven)
        filter.address = args.address.toInt();
    QList<CalibrationRecord> records;
    if (const CalibrationStore::Status s = store.list(filter, &records); !s.ok())
        return unreadable(store, s);
    if (args.csv)
        return reported(writeOut(CalibrationRecordFile::csv(records).toUtf8()));
    // Newest first, each line after the record's time.
    for (const CalibrationRecord &r : records)
        if (const int status = reported(emitResult(args.json, CalibrationRecordFile::json(r),
                                                   CalibrationRecordFile::utcText(r.utcMs) +
                                                       QLatin1Char(' ') + recordLine(r)));
            status != ExitCode::Ok)
            return status;
    return ExitCode::Ok;
}
