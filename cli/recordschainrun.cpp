/*
 * Reads the store's records, has checkChain go through them, and reports either the state of the
 * chain or just its head. Both commands open the store themselves and pass it to walk(), which
 * fills in the check or gives the status to exit with. verifyChain then chooses between a fault
 * report, which ends with a failing status, and a line on the whole chain with its limits;
 * printHead reports the head alone.
 */
#include "cli/recordschainrun.h"

#include "cli/output.h"
#include "cli/recordsrun.h"
#include "features/calibration/calibrationstore.h"
#include "features/calibration/recordchain.h"

#include <QJsonObject>

namespace {

// The word for the JSON's "fault", left untranslated so that a script can compare it; faultText()
// gives the translated sentence for people.
QString faultWord(ChainCheck::Fault fault)
{
    switch (fault) {
    case ChainCheck::Fault::None:
        return {};
    case ChainCheck::Fault::Changed:
        return QStringLiteral("changed");
    case ChainCheck::Fault::Broken:
        return QStringLiteral("broken");
    case ChainCheck::Fault::Unchained:
        return QStringLiteral("unchained");
    }
    return {};
}

// Empty when there is no fault, so the callers ask c.ok() first.
QString faultText(const ChainCheck &c)
{
    switch (c.fault) {
    case ChainCheck::Fault::Changed:
        return Cli::tr("record %1 does not match its hash: it was changed after it was stored")
            .arg(c.at);
    case ChainCheck::Fault::Broken:
        return Cli::tr("record %1 does not follow the record before it: a record was removed, "
                       "or the chain rewritten from there")
            .arg(c.at);
    case ChainCheck::Fault::Unchained:
        return Cli::tr("record %1 has no hash: it was put in behind the store's back").arg(c.at);
    case ChainCheck::Fault::None:
        break;
    }
    return {};
}

// The chain as the store holds it, or the status it failed with.
int walk(const Arguments &args, ChainCheck *check, CalibrationStore &store)
{
    // Set before the store is first read: a mistyped path must give an error, not a new empty
    // store whose chain would then be checked.
    store.setMakeWhenMissing(false);
    QList<CalibrationRecord> records;
    // On failure *check is left as it was, so a caller must return the status without using it.
    if (const CalibrationStore::Status s = store.chain(&records); !s.ok()) {
        note(Cli::tr("cannot read %1: %2").arg(store.shownLocation(), describe(s)));
        return ExitCode::NotStored;
    }
    Q_UNUSED(args);
    *check = checkChain(records);
    return ExitCode::Ok;
}

} // namespace

int verifyChain(const Arguments &args)
{
    CalibrationStore store(storeOf(args));
    ChainCheck c;
    if (const int status = walk(args, &c, store); status != ExitCode::Ok)
        return status;
    QJsonObject o{{QStringLiteral("records"), c.records},
                  {QStringLiteral("whole"), c.ok()},
                  {QStringLiteral("head"), c.head},
                  {QStringLiteral("head_id"), c.headId},
                  {QStringLiteral("chained_at_upgrade"), c.chainedBefore}};
    // "fault" and "at" are in the JSON only when the chain has a fault; a reader of it goes by
    // "whole" first.
    if (!c.ok()) {
        o.insert(QStringLiteral("fault"), faultWord(c.fault));
        o.insert(QStringLiteral("at"), c.at);
        note(faultText(c));
        (void)reported(emitResult(args.json, o, faultText(c)));
        // The status tells of the fault even when the result could not be written, which is why
        // reported()'s answer is dropped above.
        return ExitCode::NotStored;
    }
    // What the walk proves, and what it cannot: a file's writer can recompute the whole chain.
    QString line = Cli::tr("%1 records: the chain is whole and each record matches its hash; "
                           "head record %2 %3")
                       .arg(c.records)
                       .arg(c.headId)
                       .arg(c.head);
    // The JSON gives this number in each case, 0 included; the text speaks of it only when there
    // are such records.
    if (c.chainedBefore > 0)
        line += Cli::tr(" (%1 records from before the chain were chained at the upgrade: it "
                        "proves nothing about them before then)")
                    .arg(c.chainedBefore);
    if (!store.shared())
        note(Cli::tr("whoever can write the file can recompute the chain: compare the head with "
                     "one kept elsewhere (records --head), or a record's hash with its "
                     "certificate"));
    return reported(emitResult(args.json, o, line));
}

// c.ok() is not asked here: exit 0 says that the head was read and written, not that the chain is
// whole. That answer comes from verifyChain().
int printHead(const Arguments &args)
{
    CalibrationStore store(storeOf(args));
    ChainCheck c;
    if (const int status = walk(args, &c, store); status != ExitCode::Ok)
        return status;
    const QJsonObject o{{QStringLiteral("head_id"), c.headId},
                        {QStringLiteral("head"), c.head},
                        {QStringLiteral("records"), c.records}};
    return reported(emitResult(args.json, o, QStringLiteral("%1 %2").arg(c.headId).arg(c.head)));
}
