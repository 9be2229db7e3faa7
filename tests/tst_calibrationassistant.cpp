/*
 * Takes the assisted calibration through its steps, from sensor data over two buffer points,
 * coefficient, write and check to the stored record, against a simulated sensor. Bench joins
 * simulator, form, store and assistant, and its helpers each carry the assistant over one stretch.
 * Control alternates: a simulator command changes what the sensor shows, the event loop runs until
 * the assistant's live reading follows, then take() keeps the point and next() moves on. Either
 * call may refuse or ask a question, and passing true answers yes. The tests then compare the
 * assistant's record, the stored record, and the window's fields and polling, which the assistant
 * has to hand back.
 */
#include "features/bus/sensorbus.h"
#include "features/calibration/calibrationassistant.h"
#include "features/form/windowtexts.h"
#include "fixtures/assistantsettings.h"
#include "fixtures/linkrig.h"
#include "fixtures/simprocess.h"
#include "fixtures/windowreplies.h"

#include <QFile>
#include <QTest>

// The assisted calibration against the simulator, with a short stability window and a fast
// sampling period so that a point settles in a fraction of a second. The expected coefficient
// and word are the window's own worked example: readings 2000 and 1000 with 9.18/4.01 give
// 1000 / 499 = 2.004008, written as the word 200.

namespace {

using Assistant = CalibrationAssistant;
using Step = Assistant::Step;
using Question = Assistant::Question;
using Outcome = Assistant::WriteOutcome;

// The simulator, the tool on a headless form over it, a store in a folder of its own.
struct Bench {
    // Members are destroyed in reverse order: the assistant goes before the store and the rig it
    // was built on, and the store before the folder that holds its file.
    SimProcess sim;
    LinkRig rig;
    QTemporaryDir dir;
    std::unique_ptr<CalibrationStore> store;
    std::unique_ptr<Assistant> assistant;

    bool up(const QString &storeFile = QStringLiteral("calibration.sqlite"),
            AssistantSettings settings = fastAssistant(), const QStringList &simOptions = {})
    {
        // The simulator has to run first, since the rig loads its device path. The raw value is
        // set before any reading, so the first one is already 2000.
        if (!sim.start(QStringList{"--address", "1", "--noise", "0"} + simOptions) ||
            !sim.command("raw 2000") || !rig.load(sim.devicePath()))
            return false;
        store = std::make_unique<CalibrationStore>(dir.filePath(storeFile), 50);
        assistant = std::make_unique<Assistant>(rig.c(), *store, std::move(settings));
        return true;
    }

    Assistant &a() { return *assistant; }

    // Starts the assistant and fills in the sensor page. True means that next() succeeded and the
    // alkaline step was really reached.
    bool toAlkaline(const QString &pair = QStringLiteral("9.18/4.01"))
    {
        a().start();
        Assistant::Sensor s;
        s.address = QStringLiteral("1");
        // The blanks around the tag are deliberate: the record must hold it trimmed, as "PH-101".
        s.tag = QStringLiteral(" PH-101 ");
        s.operatorName = QStringLiteral("王工");
        if (!BufferTable::pairFromText(pair, &s.pair))
            return false;
        a().setSensor(s);
        return a().next().done && a().step() == Step::Alkaline;
    }

    bool settled(int raw)
    {
        // Stable alone is not enough, as the reading could still be settled on the previous raw
        // value. The temperature has to be there too, because the point records it.
        return QTest::qWaitFor(
            [&] { return a().live().stable && a().live().raw == raw && a().live().temperature; },
            5000);
    }

    // Both points taken when settled, the coefficient computed; the sensor showing the pH
    // given at each (its own 7.00 without).
    bool toCoefficient(int alkaline, int acid, const QString &alkalinePh = {},
                       const QString &acidPh = {})
    {
        // The pH is changed and seen before the raw value, so the settling that follows already
        // covers both. Alkaline is taken without a yes: any question there makes the helper fail.
        if ((!alkalinePh.isEmpty() && !showing(alkalinePh)) ||
            !sim.command(QStringLiteral("raw %1").arg(alkaline)) || !settled(alkaline) ||
            !a().take().done || !a().next().done || a().step() != Step::Acid)
            return false;
        // take(true) accepts a question about this point in advance; tests that want to see the
        // question take the point themselves.
        if ((!acidPh.isEmpty() && !showing(acidPh)) ||
            !sim.command(QStringLiteral("raw %1").arg(acid)) || !settled(acid) ||
            !a().take(true).done || !a().next().done || a().step() != Step::Coefficient)
            return false;
        // Entering the step does not yet give the coefficient; computed() turns true later, while
        // the event loop runs.
        return QTest::qWaitFor([&] { return a().computed(); }, 5000);
    }

    // The sensor shows this pH, and the assistant has read it.
    bool showing(const QString &ph)
    {
        // Compared as text with two decimals, so the argument must be spelled that way: "4.1"
        // would never equal "4.10" and the wait would run out.
        return sim.command(QStringLiteral("ph ") + ph) &&
               QTest::qWaitFor(
                   [&] { return a().live().ph && QString::number(*a().live().ph, 'f', 2) == ph; },
                   5000);
    }

    // From the check, once the write is done: the sensor shows ph in the check buffer.
    bool toRecord(const QString &ph = QStringLiteral("6.87"))
    {
        // Works only from the check step; called any earlier it returns false without touching the
        // simulator.
        if (a().step() != Step::Check || !showing(ph) ||
            !QTest::qWaitFor([&] { return a().live().stable; }, 5000) || !a().take(true).done ||
            !a().next().done)
            return false;
        return a().step() == Step::Record;
    }

    bool written()
    {
        // Waits for any end of the write, good or bad, so the caller still has to compare the
        // outcome.
        return QTest::qWaitFor([&] { return a().write().outcome != Outcome::Pending; }, 5000);
    }

    QList<CalibrationRecord> stored()
    {
        // Reads through a second store object on the same path, so a record seen here has reached
        // the file and is not just held in memory.
        QList<CalibrationRecord> all;
        CalibrationStore reader(store->path());
        reader.list({}, &all);
        return all;
    }
};

} // namespace

// Every test builds a Bench of its own, with its own simulator process and folder, so the order of
// the tests does not matter.
class TstCalibrationAssistant : public QObject {
    Q_OBJECT
private slots:
    void wholeCalibration_data();
    void wholeCalibration();
    void acceptanceJudgesFoundAndLeft_data();
    void acceptanceJudgesFoundAndLeft();
    void expiredBufferNeedsAReason();
    void retryAfterARefusedWrite();
    void pointBeforeStableNeedsAConfirmation();
    void closePointsAndOddCoefficientNeedConfirmations();
    void temperatureOutsideTheTableIsMarked();
    void recordOfferedWhenTheStoreIsUnusable();
    void cancelGivesTheWindowBack();
    void stoppingTheWatchLeavesTheLineToTheAssistant();
    void sensorLineOpenedAsSaveSettingsDoes();
    void pointClockStartsAtTheFirstSoundReading();
};

void TstCalibrationAssistant::wholeCalibration_data()
{
    QTest::addColumn<QString>("beforeWrite"); // a simulator command before the write
    QTest::addColumn<int>("outcome");
    // Optional, because a failed write reads nothing back; an empty value must stay distinct from
    // a word of 0.
    QTest::addColumn<std::optional<int>>("readBack");
    QTest::addColumn<QString>("row0"); // txtsetValue(0) at the end

    // 2.004008 x 100 rounds to 200, so the read-back puts 2.000 in place of the computed text.
    QTest::newRow("verified") << QString() << int(Outcome::Verified) << std::optional<int>(200)
                              << "2.000";
    // The sensor echoes the write but keeps its coefficient 1.00.
    QTest::newRow("coefficient kept")
        << "coef-lock on" << int(Outcome::Mismatch) << std::optional<int>(100) << "1.000";
    // With no answer there is no read-back either, and row 0 keeps the computed text.
    QTest::newRow("no reply to the write")
        << "silent on" << int(Outcome::WriteFailed) << std::optional<int>() << "2.004008";
}

void TstCalibrationAssistant::wholeCalibration()
{
    QFETCH(QString, beforeWrite);
    QFETCH(int, outcome);
    QFETCH(std::optional<int>, readBack);
    QFETCH(QString, row0);

    Bench b;
    QVERIFY(b.up());
    // The window polls; the assistant pauses it and gives it back.
    b.rig.form.setText("txtTimerSet", QStringLiteral("100"));
    // Starts the window's own polling, so there is something to pause now and to restore at the
    // end.
    QVERIFY(b.rig.c().click("cmdOneM"));
    QVERIFY(b.toAlkaline());
    QVERIFY(!b.rig.c().polling().Timer2().isActive());
    QVERIFY(b.toCoefficient(2000, 1000));
    QCOMPARE(b.a().coefficient(), QStringLiteral("2.004008"));
    QVERIFY(!b.a().outsideHint());

    // Sent only now, because a silent sensor could not have delivered the two points.
    if (!beforeWrite.isEmpty())
        QVERIFY(b.sim.command(beforeWrite));
    QVERIFY(b.a().next().done);
    QCOMPARE(b.a().step(), Step::Write);
    QVERIFY(b.written());
    QCOMPARE(int(b.a().write().outcome), outcome);
    // The word sent is kept in every case, even when the sensor gave no answer.
    QCOMPARE(b.a().write().wordWritten, std::optional<int>(200));
    QCOMPARE(b.a().write().wordReadBack, readBack);

    const bool verified = outcome == int(Outcome::Verified);
    if (!verified) {
        // Not recorded as verified without a yes; a retry is offered.
        const Assistant::Advance asked = b.a().next();
        QVERIFY(!asked.done);
        // Asking does not advance: the step remains Write until next() is called with a yes.
        QCOMPARE(asked.ask, QList<Question>{Question::NotVerified});
    }
    // The note has to be set before the record step, which stores the record.
    b.a().setNote(QStringLiteral("bench"));
    QVERIFY(b.a().next(true).done);
    QCOMPARE(b.a().step(), Step::Check);
    // The check needs a sensor that answers again.
    if (beforeWrite == QLatin1String("silent on"))
        QVERIFY(b.sim.command("silent off"));
    // The record is written on the way out of the check, so the stored result can be read straight
    // afterwards.
    QVERIFY(b.toRecord());
    QVERIFY(b.a().saved().stored);

    const QList<CalibrationRecord> all = b.stored();
    QCOMPARE(all.size(), 1);
    const CalibrationRecord &r = all.first();
    QCOMPARE(r.id, b.a().record().id);
    QCOMPARE(r.tag, QStringLiteral("PH-101"));
    QCOMPARE(r.operatorName, QStringLiteral("王工"));
    QCOMPARE(r.address, 1);
    QCOMPARE(r.port, QStringLiteral("COM4"));
    QCOMPARE(r.baud, 19200);
    QCOMPARE(r.bufferPair, QStringLiteral("9.18/4.01"));
    QCOMPARE(r.alkaline.raw, 2000);
    QCOMPARE(r.acid.raw, 1000);
    // The simulated sensor's temperature, at which the nominal 4.01 buffer stands at 4.006.
    QCOMPARE(r.alkaline.temperature, std::optional<double>(25.0));
    QCOMPARE(r.alkaline.valueAtTemperature, std::optional<double>(9.18));
    QCOMPARE(r.acid.valueAtTemperature, std::optional<double>(4.006));
    QVERIFY(!r.alkaline.beforeStable && !r.acid.beforeStable);
    QVERIFY(r.alkaline.settleSeconds && *r.alkaline.settleSeconds > 0);
    // With the simulator's noise at 0, all readings in the window are equal.
    QCOMPARE(r.alkaline.spread, std::optional<double>(0));
    QCOMPARE(r.coefficient, QStringLiteral("2.004008"));
    QCOMPARE(r.wordWritten, std::optional<int>(200));
    QCOMPARE(r.wordReadBack, readBack);
    QCOMPARE(r.verified, verified);
    QCOMPARE(r.note, QStringLiteral("bench"));
    // As found: the word the sensor held, the pH it showed (its own 7.00) in each buffer; as
    // left: 6.87 in the 6.86 buffer at 25 degC (6.865).
    QCOMPARE(r.foundWord, std::optional<int>(100));
    QCOMPARE(r.alkaline.shownPh, std::optional<double>(7.0));
    // 7.00 - 9.18 = -2.18: the error is the shown value minus the buffer's value at its
    // temperature.
    QCOMPARE(r.alkaline.error(), std::optional<double>(-2.18));
    QCOMPARE(r.check.nominal, 6.86);
    QCOMPARE(r.check.valueAtTemperature, std::optional<double>(6.865));
    QCOMPARE(r.check.error(), std::optional<double>(0.005));
    // The verdict follows from the pH errors alone. All three rows expect Adjusted, even those
    // where the write was not verified.
    QCOMPARE(r.verdict, Acceptance::Adjusted);
    // Computed again from the record as read from the file, so a field that changed on its way
    // through the store would give another hash.
    QCOMPARE(r.hash, CalibrationRecordFile::hashOf(r));
    QCOMPARE(b.a().record().hash, r.hash);

    QVERIFY(b.a().next().done); // the record page closes the assistant
    // Closing is not immediate: Idle, the restored fields and the polling are checked only after
    // ending() has turned false.
    QVERIFY(QTest::qWaitFor([&] { return !b.a().ending(); }, 5000));
    QCOMPARE(b.a().step(), Step::Idle);
    // The window's fields as the manual steps leave them, its polling running again.
    QCOMPARE(b.rig.text(Control("txtsetValue", 1)), QStringLiteral("2000"));
    QCOMPARE(b.rig.text(Control("txtsetValue", 2)), QStringLiteral("1000"));
    QCOMPARE(b.rig.text("txtVH"), QStringLiteral("9.18"));
    QCOMPARE(b.rig.text("TXTVL"), QStringLiteral("4.01"));
    // Depends on how the write went: the word read back, or the computed text if nothing came
    // back.
    QCOMPARE(b.rig.text(Control("txtsetValue", 0)), row0);
    QCOMPARE(b.rig.text("txtStationID"), QStringLiteral("1"));
    QCOMPARE(b.rig.text("txtDataLength"), QStringLiteral("2"));
    // The polling runs again because it was running when the assistant took over.
    QVERIFY(b.rig.c().polling().Timer2().isActive());
    QCOMPARE(b.rig.form.messages().size(), 0);
}

void TstCalibrationAssistant::acceptanceJudgesFoundAndLeft_data()
{
    QTest::addColumn<QString>("alkalinePh"); // what the sensor shows in 9.18 (9.18 at 25 degC)
    QTest::addColumn<QString>("acidPh");     // in 4.01 (4.006 at 25 degC)
    QTest::addColumn<QString>("checkPh");    // in 6.86 (6.865 at 25 degC)
    QTest::addColumn<int>("verdict");
    // The errors are 0.02, 0.014 and 0.015, all within the limit of 0.05, so nothing had to be
    // corrected.
    QTest::newRow("found inside, left inside: pass") << "9.20"
                                                     << "4.02"
                                                     << "6.88" << int(Acceptance::Pass);
    // 0.05 from 4.006 is 4.056: 4.06 lies outside.
    QTest::newRow("found outside, left inside: adjusted") << "9.18"
                                                          << "4.06"
                                                          << "6.90" << int(Acceptance::Adjusted);
    // 6.92 - 6.865 = 0.055 is over the limit. Both points were found inside it, but the value left
    // behind decides.
    QTest::newRow("left outside: fail") << "9.18"
                                        << "4.01"
                                        << "6.92" << int(Acceptance::Fail);
    // 9.30 was 0.12 off as found, and 6.80 is 0.065 off as left. The sign of an error does not
    // matter.
    QTest::newRow("found and left outside: fail") << "9.30"
                                                  << "4.01"
                                                  << "6.80" << int(Acceptance::Fail);
}

void TstCalibrationAssistant::acceptanceJudgesFoundAndLeft()
{
    QFETCH(QString, alkalinePh);
    QFETCH(QString, acidPh);
    QFETCH(QString, checkPh);
    QFETCH(int, verdict);
    Bench b;
    QVERIFY(b.up());
    QVERIFY(b.toAlkaline());
    // The pH shown at each point is the as-found value; toRecord sets the one left behind.
    QVERIFY(b.toCoefficient(2000, 1000, alkalinePh, acidPh));
    QVERIFY(b.a().next().done);
    QVERIFY(b.written());
    QVERIFY(b.a().next().done);
    QVERIFY(b.toRecord(checkPh));
    const QList<CalibrationRecord> all = b.stored();
    QCOMPARE(all.size(), 1);
    QCOMPARE(int(all.first().verdict), verdict);
    // The limit is stored with the record, so the verdict can be followed from the record alone.
    QCOMPARE(all.first().acceptLimit, 0.05);
    QCOMPARE(all.first().check.shownPh, std::optional<double>(checkPh.toDouble()));
    QCOMPARE(all.first().acid.shownPh, std::optional<double>(acidPh.toDouble()));
}

void TstCalibrationAssistant::expiredBufferNeedsAReason()
{
    Bench b;
    QVERIFY(b.up());
    b.a().start();
    Assistant::Sensor s;
    s.address = QStringLiteral("1");
    s.tag = QStringLiteral("PH-101");
    // The date is handed in, which keeps the expiry check independent of the day the test runs.
    s.today = QDate(2027, 1, 4);
    s.lots = {
        {BufferTable::Buffer::Borax, {QStringLiteral("B-1"), QStringLiteral("2027-01-03")}},
        {BufferTable::Buffer::Phthalate, {QStringLiteral("P-2"), QStringLiteral("2027-01-04")}}};
    b.a().setSensor(s);
    // Expired the day before: refused; expiring today: still good.
    QCOMPARE(int(b.a().next().refusal), int(Assistant::Refusal::Expired));
    // Only the borax lot is listed: a lot is good through its expiry date, and the phthalate lot
    // expires today.
    QCOMPARE(b.a().sensor().expired(), QList<BufferTable::Buffer>{BufferTable::Buffer::Borax});
    s.expiredReason = QStringLiteral("the fresh bottle is on order");
    // The assistant is given the changed entries again, and with a reason the same expired lot is
    // accepted.
    b.a().setSensor(s);
    QVERIFY(b.a().next().done);
    QCOMPARE(b.a().point(Step::Alkaline).lot, QStringLiteral("B-1"));
    QCOMPARE(b.a().point(Step::Alkaline).lotExpiry, QStringLiteral("2027-01-03"));
    QVERIFY(b.toCoefficient(2000, 1000));
    // Each lot follows its buffer to the step where it is used: borax at the alkaline point,
    // phthalate at the acid one.
    QCOMPARE(b.a().point(Step::Acid).lot, QStringLiteral("P-2"));
    QVERIFY(b.a().next().done);
    QVERIFY(b.written());
    QVERIFY(b.a().next().done);
    QVERIFY(b.toRecord());
    const CalibrationRecord r = b.stored().first();
    QCOMPARE(r.expiredReason, QStringLiteral("the fresh bottle is on order"));
    // The check's lot was not given: recorded as such.
    QCOMPARE(r.check.lot, QString());
    QCOMPARE(r.alkaline.lot, QStringLiteral("B-1"));
}

void TstCalibrationAssistant::retryAfterARefusedWrite()
{
    Bench b;
    QVERIFY(b.up());
    QVERIFY(b.toAlkaline());
    QVERIFY(b.toCoefficient(2000, 1000));
    // Locked after both points are in, so only the write is affected: the sensor echoes it but
    // keeps its old coefficient.
    QVERIFY(b.sim.command("coef-lock on"));
    QVERIFY(b.a().next().done);
    QVERIFY(b.written());
    QCOMPARE(b.a().write().outcome, Outcome::Mismatch);
    QVERIFY(b.sim.command("coef-lock off"));
    b.a().retryWrite();
    // Checked before the event loop runs again, so the retry must set Pending itself and not keep
    // the old Mismatch.
    QCOMPARE(b.a().write().outcome, Outcome::Pending);
    // While a write is under way next() refuses, where after a finished but failed one it would
    // ask.
    QCOMPARE(int(b.a().next().refusal), int(Assistant::Refusal::Busy));
    QVERIFY(b.written());
    QCOMPARE(b.a().write().outcome, Outcome::Verified);
    QCOMPARE(b.a().write().wordReadBack, std::optional<int>(200));
    // The first write and the retry both count.
    QCOMPARE(b.a().write().attempts, 2);
    QVERIFY(b.a().next().done);
    QVERIFY(b.toRecord());
    QVERIFY(b.a().record().verified);
}

void TstCalibrationAssistant::pointBeforeStableNeedsAConfirmation()
{
    Bench b;
    QVERIFY(b.up());
    QVERIFY(b.toAlkaline());
    // No event has been processed since the step began, so there cannot be a reading yet. That is
    // a refusal, not a question: a yes could not help.
    QCOMPARE(int(b.a().take().refusal), int(Assistant::Refusal::NoReading));
    QVERIFY(QTest::qWaitFor([&] { return b.a().live().raw.has_value(); }, 5000));
    QVERIFY(!b.a().live().stable); // one reading covers no window
    const Assistant::Advance asked = b.a().take();
    QVERIFY(!asked.done);
    QCOMPARE(asked.ask, QList<Question>{Question::StillMoving});
    // The question alone kept no point, so the step still counts as having no reading.
    QCOMPARE(int(b.a().next().refusal), int(Assistant::Refusal::NoReading));
    QVERIFY(b.a().take(true).done);
    const CalibrationPoint &p = b.a().point(Step::Alkaline);
    QVERIFY(p.beforeStable);
    QCOMPARE(p.raw, 2000);
    // A point taken early has no settling time, and the field stays empty instead of holding a
    // misleading 0.
    QCOMPARE(p.settleSeconds, std::nullopt);

    // Measured afresh, the point settles and is taken without a question.
    b.a().retake();
    // After the retake the stability window has to fill again; the simulator's value is the same
    // as before.
    QVERIFY(b.settled(2000));
    QVERIFY(b.a().live().settleSeconds);
    QVERIFY(b.a().take().done);
    QVERIFY(!b.a().point(Step::Alkaline).beforeStable);
    // The time stored with the point is the one that was shown live when it was taken.
    QCOMPARE(b.a().point(Step::Alkaline).settleSeconds, b.a().live().settleSeconds);
}

void TstCalibrationAssistant::closePointsAndOddCoefficientNeedConfirmations()
{
    Bench b;
    QVERIFY(b.up());
    QVERIFY(b.toAlkaline());
    QVERIFY(b.settled(2000));
    QVERIFY(b.a().take().done);
    QVERIFY(b.a().next().done);
    // Only 50 away from the alkaline 2000, near enough to raise the question about close points.
    QVERIFY(b.sim.command("raw 1950"));
    QVERIFY(b.settled(1950));
    Assistant::Advance asked = b.a().take();
    QCOMPARE(asked.ask, QList<Question>{Question::PointsClose});
    QVERIFY(b.a().take(true).done);
    QVERIFY(b.a().next().done);
    QVERIFY(QTest::qWaitFor([&] { return b.a().computed(); }, 5000));
    // 50 / 499 = 0.1002004: below the hint, never refused.
    QCOMPARE(b.a().coefficient(), QStringLiteral("0.1002004"));
    QVERIFY(b.a().outsideHint());
    asked = b.a().next();
    QCOMPARE(asked.ask, QList<Question>{Question::OutsideHint});
    // The question leaves the step where it was, so the operator could still go back over the
    // points.
    QCOMPARE(b.a().step(), Step::Coefficient);
    QVERIFY(b.a().next(true).done);
    QVERIFY(b.written());
    QCOMPARE(b.a().write().outcome, Outcome::Verified);
    // 0.1002004 x 100 rounds to 10: an unusual coefficient is written and verified like any other.
    QCOMPARE(b.a().write().wordWritten, std::optional<int>(10));
    QVERIFY(b.a().next().done);
    QVERIFY(b.toRecord());
    // The record keeps the mark even though the operator confirmed the coefficient.
    QVERIFY(b.a().record().outsideHint);
}

void TstCalibrationAssistant::temperatureOutsideTheTableIsMarked()
{
    Bench b;
    QVERIFY(b.up());
    // Set before the first reading, so no point can settle at the simulator's usual temperature.
    QVERIFY(b.sim.command("temp -4.5"));
    QVERIFY(b.toAlkaline(QStringLiteral("10.01/4.01")));
    QVERIFY(b.settled(2000));
    QCOMPARE(b.a().live().temperature, std::optional<double>(-4.5));
    QVERIFY(b.a().live().buffer && b.a().live().buffer->outOfTable);
    QVERIFY(b.a().take().done);
    const CalibrationPoint &p = b.a().point(Step::Alkaline);
    QCOMPARE(p.nominal, 10.01);
    // Outside the table a value is still given and recorded, and outOfTable marks it; the point is
    // not refused.
    QCOMPARE(p.valueAtTemperature, std::optional<double>(10.317));
    QVERIFY(p.outOfTable);
    QCOMPARE(p.temperature, std::optional<double>(-4.5));
}

void TstCalibrationAssistant::recordOfferedWhenTheStoreIsUnusable()
{
    Bench b;
    {
        // The inner scope closes the file before up() opens the store on the same path. 4096 bytes
        // of 'x' are no SQLite database.
        QFile f(b.dir.filePath(QStringLiteral("calibration.sqlite")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    QVERIFY(b.up());
    QVERIFY(b.toAlkaline());
    QVERIFY(b.toCoefficient(2000, 1000));
    QVERIFY(b.a().next().done);
    QVERIFY(b.written());
    // The unusable store does not hold up the work on the sensor: points, write and check go
    // through as usual.
    QCOMPARE(b.a().write().outcome, Outcome::Verified);
    QVERIFY(b.a().next().done);
    QVERIFY(b.toRecord());
    QVERIFY(!b.a().saved().stored);
    QCOMPARE(b.a().saved().status.problem, CalibrationStore::Problem::Corrupt);
    // The whole record is still there for its CSV file.
    const QString csv = CalibrationRecordFile::csv({b.a().record()});
    QVERIFY(csv.startsWith(CalibrationRecordFile::csvHeader() + QLatin1Char('\n')));
    QVERIFY(csv.contains(QStringLiteral(",PH-101,王工,9.18/4.01,")));
    // Coefficient, word written, word read back and the verified flag, in the order of the CSV
    // columns.
    QVERIFY(csv.contains(QStringLiteral(",2.004008,200,200,yes,no,")));
    // No store has given this record an id, so it stays 0.
    QCOMPARE(b.a().record().id, 0);
}

void TstCalibrationAssistant::cancelGivesTheWindowBack()
{
    Bench b;
    QVERIFY(b.up());
    b.rig.form.setText("txtTimerSet", QStringLiteral("100"));
    // An unsaved entry of the operator, which must survive the assistant's work and the cancel.
    b.rig.form.setText(Control("txtsetValue", 0), QStringLiteral("1.5"));
    QVERIFY(b.rig.c().click("cmdOneM"));
    QVERIFY(b.toAlkaline());
    QVERIFY(QTest::qWaitFor([&] { return b.a().live().raw.has_value(); }, 5000));
    // While measuring, the assistant uses a data length of 3 on the window's own field; the cancel
    // must put the 2 back.
    QCOMPARE(b.rig.text("txtDataLength"), QStringLiteral("3"));
    // The spy is attached before cancel(), so the signal cannot slip past it.
    QSignalSpy finished(&b.a(), &Assistant::finished);
    b.a().cancel();
    QVERIFY(finished.wait(5000));
    // The signal's argument is false for a calibration that was given up.
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(b.rig.text("txtDataLength"), QStringLiteral("2"));
    QCOMPARE(b.rig.text(Control("txtsetValue", 0)), QStringLiteral("1.5"));
    QVERIFY(b.rig.c().polling().Timer2().isActive());
    QVERIFY(b.stored().isEmpty());
}

void TstCalibrationAssistant::stoppingTheWatchLeavesTheLineToTheAssistant()
{
    // The window polls, the watch runs, then the assistant takes a point: stopping the watch
    // meanwhile gives the line back to neither the watch nor the window's polling, and no
    // request of the assistant is cut short by another.
    Bench b;
    QVERIFY(b.up());
    b.rig.form.setText("txtTimerSet", QStringLiteral("100"));
    QVERIFY(b.rig.c().click("cmdOneM"));
    // A reference to the window's timer, so each check below sees its present state.
    QTimer &timer2 = b.rig.c().polling().Timer2();
    auto *bus = new SensorBus(b.rig.c());
    bus->watch().setPeriod(std::chrono::milliseconds(100));
    // The sensor of the Bench itself: address 1 on COM4 at 19200. Watch, polling and assistant all
    // want the same line.
    bus->watch().add(SensorId{SensorLine{4, 19200}, 1});
    QVERIFY(bus->watch().start());
    // First handover: the running watch pauses the window's polling.
    QVERIFY(!timer2.isActive());

    WindowReplies replies;
    // Collects results from here on, before the assistant sends its first request.
    replies.attach(b.rig.c().cycle());
    QVERIFY(b.toAlkaline());
    // Second handover: the watch is suspended, not stopped, and would resume if nobody stopped it.
    QVERIFY(bus->watch().suspended());
    bus->watch().stop();
    // Stopping the watch would normally let the window poll again, but the assistant holds the
    // line now.
    QVERIFY(!timer2.isActive());
    QVERIFY(b.settled(2000));
    // Several replies are needed, since a clash between two users of the line might not hit the
    // first one.
    QVERIFY(QTest::qWaitFor([&] { return replies.size() >= 6; }, 10000));
    QVERIFY(!timer2.isActive());
    for (const TransactionResult &r : std::as_const(replies.results))
        QVERIFY2(!r.cutShort && r.sound(), qPrintable(QString::number(int(r.outcome))));
    QVERIFY(b.a().take().done);

    // The assistant done, the window's polling the operator started runs again.
    QSignalSpy finished(&b.a(), &Assistant::finished);
    b.a().cancel();
    QVERIFY(finished.wait(5000));
    // Only the polling comes back: the watch was stopped in the meantime.
    QVERIFY(timer2.isActive());
    timer2.stop();
}

void TstCalibrationAssistant::sensorLineOpenedAsSaveSettingsDoes()
{
    // The sensor answers at 9600 only; the window's line runs at 19200.
    Bench b;
    // Port 5 is mapped to a path that does not exist, so opening it is certain to fail.
    b.rig.names.setDevice(5, b.dir.filePath(QStringLiteral("no-such-device")));
    QVERIFY(b.up(QStringLiteral("calibration.sqlite"), fastAssistant(), {"--baud", "9600"}));
    QCOMPARE(b.rig.port().baudRate(), 19200);
    b.a().start();
    Assistant::Sensor s;
    s.address = QStringLiteral("1");
    s.tag = QStringLiteral("PH-1");

    // A port that does not open: the window's own message, and the step stays.
    s.commPort = 5;
    s.baud = 9600;
    b.a().setSensor(s);
    // Takes whatever messages have gathered so far, so the comparison below sees only what next()
    // adds.
    b.rig.form.takeMessages();
    QCOMPARE(int(b.a().next().refusal), int(Assistant::Refusal::PortClosed));
    // The failed port leaves the assistant on the sensor page, where another port can be entered.
    QCOMPARE(b.a().step(), Step::Sensor);
    QCOMPARE(b.rig.form.takeMessages(), QStringList{WindowTexts::kPortInUse()});

    // The sensor's port at its rate: opened and kept as 保存设置 keeps them.
    s.commPort = 4;
    b.a().setSensor(s);
    QVERIFY(b.a().next().done);
    QCOMPARE(b.a().step(), Step::Alkaline);
    QVERIFY(b.rig.port().portOpen());
    QCOMPARE(b.rig.port().commPort(), 4);
    QCOMPARE(b.rig.port().baudRate(), 9600);
    QCOMPARE(b.rig.form.takeMessages(), QStringList{WindowTexts::kSettingsSaved()});
    // Read from the settings file on disk, so the rate was saved and not just applied to the open
    // port.
    const CommSettingsRead saved =
        SettingsFile(b.rig.dir.filePath(QString::fromLatin1(SettingsFile::kFileName))).read();
    QCOMPARE(saved.values.CommRate, 9600);
    // The sensor answers only at 9600, so a settled reading proves that the new rate is in use on
    // the line.
    QVERIFY(b.settled(2000));
}

void TstCalibrationAssistant::pointClockStartsAtTheFirstSoundReading()
{
    // The assistant's clock, moved by the test: the readings come as fast as the line allows.
    auto clockMs = std::make_shared<qint64>(1'000'000);
    AssistantSettings settings = fastAssistant();
    // The lambda holds the shared pointer by value, so the counter lives as long as any copy of
    // the settings.
    settings.clock = [clockMs] { return *clockMs; };
    // Short, so that the silent phase soon produces a NoReply.
    settings.replyTimeout = std::chrono::milliseconds(100);
    Bench b;
    QVERIFY(b.up(QStringLiteral("calibration.sqlite"), settings));
    // Silenced before the point begins, so its clock has no sound reading to start from.
    QVERIFY(b.sim.command("silent on"));
    QVERIFY(b.toAlkaline());
    QVERIFY(QTest::qWaitFor([&] { return b.a().live().lastRead == WindowRequest::Result::NoReply; },
                            5000));
    // A minute and a half with no reply is no time the reading was watched.
    *clockMs += 90'000;
    QVERIFY(b.sim.command("silent off"));
    QVERIFY(QTest::qWaitFor([&] { return b.a().live().raw.has_value(); }, 5000));
    // Exactly zero: the 90 seconds of silence must not count, or the point would seem to have been
    // watched for a minute and a half.
    QCOMPARE(b.a().live().elapsedSeconds, 0.0);
    *clockMs += 250;
    QVERIFY(b.settled(2000));
    // The test moves the clock only by these 250 ms after the first sound reading, so 0.25 is
    // exact however long the wait really took.
    QCOMPARE(b.a().live().elapsedSeconds, 0.25);
    QCOMPARE(b.a().live().settleSeconds, std::optional<double>(0.25));
    QVERIFY(b.a().take().done);
    // Live display and stored point share the same clock, so the settling time in the record
    // leaves out the silence as well.
    QCOMPARE(b.a().point(Step::Alkaline).settleSeconds, std::optional<double>(0.25));
}

// No display is needed: the form is headless, and a QCoreApplication supplies the event loop the
// waits depend on.
QTEST_GUILESS_MAIN(TstCalibrationAssistant)
#include "tst_calibrationassistant.moc"
