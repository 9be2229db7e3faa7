/*
 * Lists when calibrations fall due: the records read from the store go through dueList() with
 * today's date, and each entry left after the --within limit is written as JSON or as a line of
 * text. The order is the one dueList() gives.
 */
#include "cli/recordsduerun.h"

#include "cli/output.h"
#include "cli/recordsrun.h"
#include "features/calibration/calibrationstore.h"
#include "features/calibration/recordhistory.h"

#include <QDateTime>
#include <QJsonObject>

int printDue(const Arguments &args)
{
    CalibrationStore store(storeOf(args));
    store.setMakeWhenMissing(false);
    QList<CalibrationRecord> records;
    if (const CalibrationStore::Status s = store.list({args.tag, {}}, &records); !s.ok()) {
        note(Cli::tr("cannot read %1: %2").arg(store.shownLocation(), describe(s)));
        return ExitCode::NotStored;
    }
    for (const DueTag &d : dueList(records, QDate::currentDate())) {
        // The limit is inclusive: with --within 30, an entry with 30 days left is shown and one
        // with 31 is not. A negative daysLeft passes such a limit, so overdue entries stay in.
        if (args.withinDays && d.daysLeft > *args.withinDays)
            continue;
        // The date is in local time, as is currentDate() above, while the "utc" field is written
        // in UTC; near midnight the two can differ by a day.
        const QString due = QDateTime::fromMSecsSinceEpoch(d.dueUtcMs).date().toString(Qt::ISODate);
        const QString verdict = acceptanceWord(d.last.verdict);
        const QJsonObject o{
            {QStringLiteral("tag"), d.last.tag},
            {QStringLiteral("id"), d.last.id},
            {QStringLiteral("address"), d.last.address},
            {QStringLiteral("utc"), CalibrationRecordFile::utcText(d.last.utcMs)},
            {QStringLiteral("acceptance"), verdict.isEmpty() ? QJsonValue() : QJsonValue(verdict)},
            {QStringLiteral("due"), due},
            {QStringLiteral("days_left"), d.daysLeft},
            {QStringLiteral("overdue"), d.overdue()}};
        // daysLeft counts down past zero, so -5 is shown as "OVERDUE by 5 days".
        const QString when = d.overdue() ? Cli::tr("OVERDUE by %1 days").arg(-d.daysLeft)
                                         : Cli::tr("in %1 days").arg(d.daysLeft);
        const QString line =
            QStringLiteral("%1 due %2 %3: last %4 (record %5, %6)")
                .arg(oneLine(d.last.tag), due, when,
                     QDateTime::fromMSecsSinceEpoch(d.last.utcMs).date().toString(Qt::ISODate),
                     QString::number(d.last.id),
                     verdict.isEmpty() ? Cli::tr("not judged") : verdict);
        if (const int status = reported(emitResult(args.json, o, line)); status != ExitCode::Ok)
            return status;
    }
    return ExitCode::Ok;
}
