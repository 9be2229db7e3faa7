/*
 * Leads the operator through a two-point pH calibration: sensor details, alkaline and acid points,
 * coefficient, write, check and record. next() and back() move m_step, and what is shown is told
 * by signals. At a point, sampling keeps itself going: cycle() asks for the raw reading, onRaw()
 * for the measurement, and onTemperature() sets the timer for the next cycle, until take() copies
 * m_live into the point. Replies arrive later through m_requests, so m_sampling and m_pointRun
 * decide whether one still counts. start() takes the line from the window's other users, and end()
 * gives it back once the line is idle.
 */
#include "features/calibration/calibrationassistant.h"

#include "features/calibration/recordtext.h"

#include "buildinfo.h"
#include "features/form/calibration.h"
#include "features/form/controller.h"
#include "features/form/fieldvalues.h"
#include "features/form/linerate.h"

#include <QDateTime>

#include <chrono>
#include <cmath>

namespace {

constexpr int kTemperatureRegisters = 3; // slot 1 of a measurement is register 2

// The measurement decoder reads a register as unsigned; the sensor sends a temperature below
// zero in two's complement.
std::optional<double> temperatureOf(std::optional<Reading> reading)
{
    if (!reading)
        return std::nullopt;
    // Units above 0x7FFF stand for negative numbers: 0xFFF6 is 65526 as read, and 65526 - 65536
    // gives -10.
    if (reading->units > 0x7FFF)
        reading->units -= 0x10000;
    return reading->value();
}

QString programVersion()
{
    const QString revision = QStringLiteral(PHCAL_GIT_REVISION);
    return revision.isEmpty() ? QStringLiteral(PHCAL_VERSION)
                              : QStringLiteral(PHCAL_VERSION " (%1)").arg(revision);
}

} // namespace

// m_requests and m_rule are built from m_settings, not from the parameter, which has been moved
// from by then. Members are initialised in the order the class declares them, so m_settings has to
// be declared before both.
CalibrationAssistant::CalibrationAssistant(Controller &controller, CalibrationStore &store,
                                           AssistantSettings settings, QObject *parent)
    : QObject(parent), m_controller(controller), m_store(store), m_settings(std::move(settings)),
      m_requests(controller, m_settings.replyTimeout), m_rule(m_settings.stability)
{
    // Single shot, because each cycle starts the timer anew when its second reply is in. A
    // repeating timer would queue reads behind a slow reply.
    m_cycleTimer.setSingleShot(true);
    connect(&m_cycleTimer, &QTimer::timeout, this, &CalibrationAssistant::cycle);
}

CalibrationAssistant::~CalibrationAssistant()
{
    if (running()) {
        m_requests.clearQueue();
        stopSampling();
        // The window goes on without the assistant: its polling and fields as they were.
        if (m_dataLength)
            m_controller.fields().setText(Controls::txtDataLength, *m_dataLength);
        m_controller.lineUse().letGo(LineUse::User::Assistant);
    }
}

// Milliseconds for measuring intervals only. The steady clock does not jump when the system time
// is set, which would otherwise distort settle times and the sampling schedule; the record takes
// its time of day from QDateTime instead. A clock given in the settings replaces it.
qint64 CalibrationAssistant::now() const
{
    if (m_settings.clock)
        return m_settings.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CalibrationAssistant::setStep(Step step)
{
    // Stored before the signal, so a slot that asks for the step already sees the new one.
    m_step = step;
    emit stepChanged(step);
}

void CalibrationAssistant::start()
{
    // While m_ending is set, the callback queued by end() has still to restore the fields and let
    // go of the line. A start in between would lose the line to that callback.
    if (running() || m_ending)
        return;
    // The line is the assistant's until it ends: the window's polling and the watch wait.
    m_controller.lineUse().take(LineUse::User::Assistant);
    m_dataLength.reset();
    // Only a first proposal from the window's own field; setSensor() replaces it along with the
    // rest of the sensor's details.
    m_sensor.address = m_controller.fields().text(Controls::txtStationID).trimmed();
    m_alkaline = {};
    m_acid = {};
    m_check = {};
    m_foundWord.reset();
    m_computed = false;
    m_write = {};
    m_note.clear();
    m_record = {};
    m_saved = {};
    setStep(Step::Sensor);
}

// Takes the details as they are: next() checks them on leaving the Sensor step. The later steps
// read m_sensor directly for the pair, the lots and the limits.
void CalibrationAssistant::setSensor(const Sensor &sensor)
{
    m_sensor = sensor;
}

// The first entry for the buffer counts if there are several. Without one the lot comes back with
// its defaults, which is no error.
CalibrationAssistant::Sensor::Lot
CalibrationAssistant::Sensor::lotOf(BufferTable::Buffer buffer) const
{
    for (const auto &[b, lot] : lots)
        if (b == buffer)
            return lot;
    return {};
}

// A lot is good through its expiry day and listed from the day after. An empty or unreadable date
// counts as not expired here; next() refuses the unreadable ones before it asks. A check buffer
// that is also in the pair is listed once.
QList<BufferTable::Buffer> CalibrationAssistant::Sensor::expired() const
{
    const QDate day = today.isValid() ? today : QDate::currentDate();
    QList<BufferTable::Buffer> out;
    for (const BufferTable::Buffer b : {pair.alkaline, pair.acid, check}) {
        const QDate expiry = QDate::fromString(lotOf(b).expiry, Qt::ISODate);
        if (expiry.isValid() && expiry < day && !out.contains(b))
            out << b;
    }
    return out;
}

// Steps that are not a point fall to the alkaline buffer, so the answer means something only at
// Alkaline, Acid and Check.
BufferTable::Buffer CalibrationAssistant::pointBuffer(Step point) const
{
    switch (point) {
    case Step::Acid:
        return m_sensor.pair.acid;
    case Step::Check:
        return m_sensor.check;
    default:
        return m_sensor.pair.alkaline;
    }
}

const CalibrationPoint &CalibrationAssistant::point(Step point) const
{
    switch (point) {
    case Step::Acid:
        return m_acid;
    case Step::Check:
        return m_check;
    default:
        return m_alkaline;
    }
}

CalibrationPoint &CalibrationAssistant::currentPoint()
{
    // Shares the choice of member with point() instead of repeating the switch. Casting const away
    // is valid because this method is not const, so the object it works on is not either.
    return const_cast<CalibrationPoint &>(point(m_step));
}

// Leaves the current step if its conditions are met, and only then sets done. A refusal cannot be
// overridden; a question can, by calling again with confirmed set. Either way the step stays as it
// was, and at Idle the answer carries neither.
CalibrationAssistant::Advance CalibrationAssistant::next(bool confirmed)
{
    Advance a;
    switch (m_step) {
    case Step::Idle:
        return a;
    case Step::Sensor: {
        const auto address = fieldNumber(m_sensor.address);
        // A whole number from 1 to 247, the range of single-device addresses in Modbus: 12.5 fails
        // the floor comparison, and 0 would be the broadcast address, which gets no reply.
        if (!address || *address != std::floor(*address) || *address < 1 || *address > 247) {
            a.refusal = Refusal::BadAddress;
            return a;
        }
        if (m_sensor.tag.trimmed().isEmpty()) {
            a.refusal = Refusal::NoTag;
            return a;
        }
        m_sensor.tag = m_sensor.tag.trimmed();
        m_sensor.operatorName = m_sensor.operatorName.trimmed();
        if (!checkRecordText(m_sensor.tag).ok() || !checkRecordText(m_sensor.operatorName).ok()) {
            a.refusal = Refusal::BadText;
            return a;
        }
        // The expiry may be left empty, but one that is given has to be a real ISO date, since
        // expired() passes over what it cannot parse.
        for (const auto &[buffer, lot] : m_sensor.lots)
            if (!checkRecordText(lot.lot).ok() ||
                (!lot.expiry.isEmpty() && !QDate::fromString(lot.expiry, Qt::ISODate).isValid())) {
                a.refusal = Refusal::BadLot;
                return a;
            }
        m_sensor.expiredReason = m_sensor.expiredReason.trimmed();
        // A buffer past its date is used only for a reason the record keeps.
        if (!m_sensor.expired().isEmpty() && m_sensor.expiredReason.isEmpty()) {
            a.refusal = Refusal::Expired;
            return a;
        }
        // Last of the checks, because it may switch the port to another number or rate. Details
        // refused above leave the port alone.
        if (!onSensorLine()) {
            a.refusal = Refusal::PortClosed;
            return a;
        }
        // The window's commands address the sensor through its own field.
        m_controller.fields().setText(Controls::txtStationID, QString::number(int(*address)));
        // The order matters: startPoint() picks its point and buffer by m_step, and it clears the
        // queue, which could drop the coefficient request if that were sent before it.
        setStep(Step::Alkaline);
        startPoint();
        readFoundCoefficient();
        break;
    }
    case Step::Alkaline:
    case Step::Acid:
        if (!m_live.taken) {
            a.refusal = Refusal::NoReading;
            return a;
        }
        if (m_step == Step::Alkaline) {
            setStep(Step::Acid);
            startPoint();
        } else {
            // Holds next() at NotComputed until compute() has run, and keeps a result from before
            // a step back from counting.
            m_computed = false;
            setStep(Step::Coefficient);
            // Computed once the last reading on the line has landed, so it cannot change a
            // field after the computation.
            m_requests.whenIdle([this] { compute(); });
        }
        break;
    case Step::Coefficient:
        if (!m_computed) {
            a.refusal = Refusal::NotComputed;
            return a;
        }
        // No confirmation gets past this one: the parameter word could not carry the coefficient.
        if (!m_holdable) {
            a.refusal = Refusal::NotHoldable;
            return a;
        }
        if (m_record.outsideHint && !confirmed) {
            a.ask << Question::OutsideHint;
            return a;
        }
        setStep(Step::Write);
        // Starts the count of attempts afresh. retryWrite() goes around this line, so its attempts
        // add up.
        m_write = {};
        startWrite();
        break;
    case Step::Write:
        if (m_write.outcome == WriteOutcome::Pending) {
            a.refusal = Refusal::Busy;
            return a;
        }
        // Once confirmed, the calibration goes on with a write that failed or did not match, and
        // the record then says it is not verified.
        if (m_write.outcome != WriteOutcome::Verified && !confirmed) {
            a.ask << Question::NotVerified;
            return a;
        }
        setStep(Step::Check);
        startPoint();
        break;
    case Step::Check:
        if (!m_live.taken) {
            a.refusal = Refusal::NoReading;
            return a;
        }
        setStep(Step::Record);
        keepRecord();
        break;
    case Step::Record:
        end(true);
        break;
    }
    a.done = true;
    return a;
}

// Steps back only where nothing on its way has to be undone in the sensor's record: Check and
// Record answer false, and so does a write still pending. Going back to Alkaline or Acid starts
// that point from nothing, so its earlier reading has to be taken again.
bool CalibrationAssistant::back()
{
    switch (m_step) {
    case Step::Alkaline:
        stopSampling();
        setStep(Step::Sensor);
        return true;
    case Step::Acid:
    case Step::Coefficient:
        stopSampling();
        setStep(m_step == Step::Acid ? Step::Alkaline : Step::Acid);
        startPoint();
        return true;
    case Step::Write:
        if (m_write.outcome == WriteOutcome::Pending)
            return false;
        // The computed coefficient stays valid, so next() can begin a new write at once.
        setStep(Step::Coefficient);
        return true;
    default:
        return false;
    }
}

void CalibrationAssistant::cancel()
{
    if (running())
        end(false);
}

// A port number or rate the sensor does not name is taken from the port as it stands, so with
// neither given an open port is enough. The port is touched only when it is closed or differs.
bool CalibrationAssistant::onSensorLine()
{
    const CommPort &port = m_controller.MSComm1();
    const int commPort = m_sensor.commPort.value_or(port.commPort());
    const qint32 baud = m_sensor.baud.value_or(port.baudRate());
    if (port.portOpen() && port.commPort() == commPort && port.baudRate() == baud)
        return true;
    return LineRate::apply(m_controller, commPort, baud) == LineRate::Applied::Open;
}

// Begins the point of the current step anew, for a first visit, a step back or a retake. The step
// has to be set before the call, as both the point to clear and its buffer follow from it.
void CalibrationAssistant::startPoint()
{
    stopSampling();
    m_requests.clearQueue();
    m_rule = StabilityRule(m_settings.stability);
    m_live = Live();
    currentPoint() = CalibrationPoint();
    currentPoint().nominal = BufferTable::nominal(pointBuffer(m_step));
    const Sensor::Lot lot = m_sensor.lotOf(pointBuffer(m_step));
    currentPoint().lot = lot.lot;
    currentPoint().lotExpiry = lot.expiry;
    // The point's readings only: a reply to the last point's request, still on the line, is
    // not taken for one of this point's.
    ++m_pointRun;
    m_firstReadingMs.reset();
    // Set before cycle(), which returns at once without it.
    m_sampling = true;
    // A measurement of fewer than three registers brings no temperature.
    const auto count = numberIn(m_controller.fields(), Controls::txtDataLength);
    // An unreadable count is replaced like one that is too small. The window's own text is kept
    // only the first time, so a later point cannot overwrite it: with 2 in the field, 2 is kept, 3
    // is used, and end() puts 2 back.
    if (!count || floorOf(*count) < kTemperatureRegisters) {
        if (!m_dataLength)
            m_dataLength = m_controller.fields().text(Controls::txtDataLength);
        m_controller.fields().setText(Controls::txtDataLength,
                                      QString::number(kTemperatureRegisters));
    }
    emit liveChanged();
    cycle();
}

// A request already sent is not recalled. Its reply finds m_sampling false, is dropped, and so
// starts no further cycle.
void CalibrationAssistant::stopSampling()
{
    m_sampling = false;
    m_cycleTimer.stop();
}

void CalibrationAssistant::cycle()
{
    if (!m_sampling)
        return;
    // Taken before sending, since scheduleCycle() counts the period from here and readingCurrent()
    // uses it to tell that a newer read is under way.
    m_cycleStartMs = now();
    m_requests.send(Controls::cmdREAD(row()),
                    [this, run = m_pointRun](WindowRequest::Result r, const Exchange &e) {
                        if (run == m_pointRun)
                            onRaw(r, e);
                    });
}

// First half of a cycle: takes the raw reading, judges stability and then asks for the
// measurement. The Check step reads the alkaline quantity, like the alkaline point; only Acid
// reads the other.
void CalibrationAssistant::onRaw(WindowRequest::Result result, const Exchange &reply)
{
    if (!m_sampling)
        return;
    const qint64 t = now();
    m_live.lastRead = result;
    const auto reading = reply.reading(m_step == Step::Acid ? Reading::Quantity::AcidRaw
                                                            : Reading::Quantity::AlkalineRaw);
    const auto raw = reading ? std::optional<double>(reading->value()) : std::nullopt;
    // The point's clock starts at its first sound reading, not at the waiting before it.
    if (result == WindowRequest::Result::Sound && raw && !m_firstReadingMs)
        m_firstReadingMs = t;
    m_live.elapsedSeconds = m_firstReadingMs ? double(t - *m_firstReadingMs) / 1000.0 : 0.0;
    if (result == WindowRequest::Result::Sound && raw) {
        m_live.raw = int(*raw);
        m_rawAtMs = t;
        m_rule.add(t, *raw);
        m_live.trend.append({t, int(*raw)});
        // Readings are appended in time order, so the ones older than the span are all at the
        // front.
        while (!m_live.trend.isEmpty() &&
               m_live.trend.first().timeMs < t - qint64(m_settings.trendSpan.count()))
            m_live.trend.removeFirst();
        m_live.stability = m_rule.verdict();
        m_live.stable = m_live.stability.stable;
        // The first moment of stability is kept, even if the reading moves again later.
        if (m_live.stable && !m_live.settleSeconds)
            m_live.settleSeconds = m_live.elapsedSeconds;
    } else {
        // The last raw value and the trend stay on show after a failed read, but readingCurrent()
        // keeps take() from using them.
        m_live.stable = false;
    }
    emit liveChanged();
    // Sent after a failed raw read as well: only onTemperature() schedules the next cycle, so
    // leaving it out would end the sampling at the first lost reply.
    m_requests.send(Controls::comDoOnce,
                    [this, run = m_pointRun](WindowRequest::Result r, const Exchange &e) {
                        if (run == m_pointRun)
                            onTemperature(r, e);
                    });
}

void CalibrationAssistant::onTemperature(WindowRequest::Result result, const Exchange &reply)
{
    if (!m_sampling)
        return;
    m_live.lastTemperature = result;
    // Counts finished cycles, whether or not their replies were sound.
    ++m_live.samples;
    const auto t = temperatureOf(reply.reading(Reading::Quantity::Temperature));
    const auto ph = reply.reading(Reading::Quantity::Ph);
    if (result == WindowRequest::Result::Sound && ph)
        m_live.ph = ph->value();
    // A failed reply leaves the last temperature and buffer value standing. For borax at 27 degC,
    // valueAt() goes 0.4 of the way from 9.180 at 25 to 9.139 at 30, which rounds to 9.164.
    if (result == WindowRequest::Result::Sound && t) {
        m_live.temperature = t;
        m_live.buffer = BufferTable::valueAt(pointBuffer(m_step), *t);
    }
    emit liveChanged();
    scheduleCycle();
}

void CalibrationAssistant::scheduleCycle()
{
    // The period runs from start to start. With a period of 1000 ms, a cycle that took 300 ms is
    // followed by a wait of 700; one that took 1400 would give -400, which becomes 0, and the next
    // begins at once.
    const qint64 due = m_cycleStartMs + qint64(m_settings.samplingPeriod.count());
    m_cycleTimer.start(int(qMax<qint64>(0, due - now())));
}

bool CalibrationAssistant::readingCurrent() const
{
    if (!m_live.raw || m_live.lastRead != WindowRequest::Result::Sound)
        return false;
    // The next read on its way: the reading stands for a sample period more, not the whole
    // wait of a read that may never be answered.
    if (m_cycleStartMs > m_rawAtMs)
        return now() - m_cycleStartMs <= qint64(m_settings.samplingPeriod.count());
    return true;
}

// Fixes the live reading as the point's result. At other steps it answers with neither done nor a
// refusal. A point can be taken once; after that retake() has to start it again.
CalibrationAssistant::Advance CalibrationAssistant::take(bool confirmed)
{
    Advance a;
    if (m_step != Step::Alkaline && m_step != Step::Acid && m_step != Step::Check)
        return a;
    if (!m_live.raw || m_live.taken || !readingCurrent()) {
        a.refusal = Refusal::NoReading;
        return a;
    }
    // Both questions may be asked together, and one confirmed call answers them both.
    if (!m_live.stable)
        a.ask << Question::StillMoving;
    if (m_step == Step::Acid &&
        std::abs(*m_live.raw - m_alkaline.raw) < m_settings.minPointDistance)
        a.ask << Question::PointsClose;
    if (!a.ask.isEmpty() && !confirmed)
        return a;
    a.ask.clear();
    // Stopped before copying, so that no later reply alters the live values on show beside the
    // taken point.
    stopSampling();
    CalibrationPoint &p = currentPoint();
    p.raw = *m_live.raw;
    p.temperature = m_live.temperature;
    // If the measurement never brought a temperature, the point keeps its default value here; the
    // coefficient does not depend on it, as compute() uses the nominal values.
    if (m_live.buffer) {
        p.valueAtTemperature = m_live.buffer->pH;
        p.outOfTable = m_live.buffer->outOfTable;
    }
    p.settleSeconds = m_live.settleSeconds;
    // A spread or slope needs at least two samples; with fewer, the point's own defaults stay.
    if (m_live.stability.samples >= 2) {
        p.spread = m_live.stability.spread;
        p.slopePerMinute = m_live.stability.slopePerMinute;
    }
    p.beforeStable = !m_live.stable;
    p.shownPh = m_live.ph;
    // This is what lets next() leave the point.
    m_live.taken = true;
    emit liveChanged();
    a.done = true;
    return a;
}

void CalibrationAssistant::retake()
{
    if (m_step == Step::Alkaline || m_step == Step::Acid || m_step == Step::Check)
        startPoint();
}

void CalibrationAssistant::readFoundCoefficient()
{
    // As found: what the sensor holds before anything is written, read first on the line.
    m_requests.send(Controls::cmdREADS, [this](WindowRequest::Result r, const Exchange &e) {
        if (r == WindowRequest::Result::Sound && e.bytes.size() >= 5)
            m_foundWord = quint8(e.bytes[3]) * 256 + quint8(e.bytes[4]);
    });
}

void CalibrationAssistant::compute()
{
    // The call waited for an idle line, and the operator may have gone back in the meantime.
    if (m_step != Step::Coefficient)
        return;
    WindowFields &f = m_controller.fields();
    const double vh = BufferTable::nominal(m_sensor.pair.alkaline);
    const double vl = BufferTable::nominal(m_sensor.pair.acid);
    // The manual steps' fields: the two readings and the bottle values of the pair.
    f.setText(Controls::txtsetValue(1), QString::number(m_alkaline.raw));
    f.setText(Controls::txtsetValue(2), QString::number(m_acid.raw));
    f.setText(Controls::txtVH, BufferTable::shown(vh));
    f.setText(Controls::TXTVL, BufferTable::shown(vl));
    // Cleared first, so that inputs without a result leave an empty text and not the coefficient
    // of an earlier pass.
    m_record.coefficient.clear();
    // The window's computation shows a message box for inputs without a result.
    if (Calibration::coefficient(m_alkaline.raw, m_acid.raw, vh, vl)) {
        // The window's own button does the computing and leaves its result in row 0, from where it
        // is read as text. The record, the range check and the write thus all start from the same
        // rounded text.
        m_controller.click(Controls::cmdCuaF);
        m_record.coefficient = f.text(Controls::txtsetValue(0));
    }
    const auto value = fieldNumber(m_record.coefficient);
    m_computed = value.has_value();
    const std::optional<quint16> word = Calibration::parameterWord(m_record.coefficient);
    // A coefficient may be above zero and still too small for the register: if its word comes out
    // as 0, it is not holdable.
    m_holdable = m_computed && *value > 0 && word && *word > 0;
    // Both limits belong to the accepted range. Outside it next() only asks, while a value that is
    // not holdable is refused.
    m_record.outsideHint =
        m_computed && !(*value >= m_settings.hintLow && *value <= m_settings.hintHigh);
    emit coefficientChanged();
}

// One attempt: write, then read back and compare. Sound in failure stands for no failure so far.
// The outcome stays Pending until the last reply, which keeps next(), back() and retryWrite() from
// interfering.
void CalibrationAssistant::startWrite()
{
    ++m_write.attempts;
    m_write.wordReadBack.reset();
    m_write.failure = WindowRequest::Result::Sound;
    const auto word = Calibration::parameterWord(m_record.coefficient);
    m_write.wordWritten = word ? std::optional<int>(*word) : std::nullopt;
    // Without a word there is nothing to send, so the attempt ends here and the sensor is not
    // touched.
    if (!word) {
        m_write.outcome = WriteOutcome::NotWritable;
        emit writeChanged();
        return;
    }
    m_write.outcome = WriteOutcome::Pending;
    emit writeChanged();
    m_requests.whenIdle([this] {
        // What the window writes is what row 0 holds when 写入 is pressed.
        m_controller.fields().setText(Controls::txtsetValue(0), m_record.coefficient);
    });
    m_requests.send(Controls::cmdSet(0), [this](WindowRequest::Result r, const Exchange &) {
        // A sound reply to the write is not yet proof of what the sensor holds, so the read-back
        // follows from here, and only its word can make the outcome Verified.
        if (r == WindowRequest::Result::Sound) {
            m_requests.send(
                Controls::cmdREADS, [this](WindowRequest::Result r2, const Exchange &e) {
                    if (r2 != WindowRequest::Result::Sound || e.bytes.size() < 5) {
                        m_write.outcome = WriteOutcome::ReadFailed;
                        m_write.failure = r2;
                    } else {
                        // The word itself, high byte first: the row's text maps a few words to
                        // flags and would hide which word came back.
                        m_write.wordReadBack = quint8(e.bytes[3]) * 256 + quint8(e.bytes[4]);
                        m_write.outcome = m_write.wordReadBack == m_write.wordWritten
                                              ? WriteOutcome::Verified
                                              : WriteOutcome::Mismatch;
                    }
                    emit writeChanged();
                });
            return;
        }
        // No read-back follows, so wordReadBack stays empty: with a lost reply it remains open
        // whether the sensor took the word.
        m_write.outcome = WriteOutcome::WriteFailed;
        m_write.failure = r;
        emit writeChanged();
    });
}

// m_write is not reset, so the attempts go on counting. A write that was verified or is still
// pending is left alone.
void CalibrationAssistant::retryWrite()
{
    if (m_step == Step::Write && m_write.outcome != WriteOutcome::Pending &&
        m_write.outcome != WriteOutcome::Verified)
        startWrite();
}

// Completes m_record, which already holds the coefficient and its hint from compute(), and hands
// it to the store.
void CalibrationAssistant::keepRecord()
{
    CalibrationRecord &r = m_record;
    const CommPort &port = m_controller.MSComm1();
    r.id = 0;
    r.utcMs = QDateTime::currentMSecsSinceEpoch();
    r.programVersion = programVersion();
    r.port = QStringLiteral("COM%1").arg(port.commPort());
    r.device = port.deviceName();
    r.baud = port.baudRate();
    r.address = int(fieldNumber(m_sensor.address).value_or(0));
    r.tag = m_sensor.tag;
    r.operatorName = m_sensor.operatorName;
    r.bufferPair = m_sensor.pair.text();
    r.alkaline = m_alkaline;
    r.acid = m_acid;
    r.wordWritten = m_write.wordWritten;
    r.wordReadBack = m_write.wordReadBack;
    r.verified = m_write.outcome == WriteOutcome::Verified;
    r.note = m_note.trimmed();
    r.foundWord = m_foundWord;
    r.check = m_check;
    r.acceptLimit = m_sensor.acceptLimit;
    r.intervalDays = m_sensor.intervalDays;
    // A reason typed while no buffer was past its date is left out of the record.
    if (!m_sensor.expired().isEmpty())
        r.expiredReason = m_sensor.expiredReason;
    // Judged after the fields above are filled in, since the verdict is drawn from the record
    // itself.
    r.verdict = r.judge();
    // If the store fails, m_record keeps the values gathered here and m_saved.status tells why;
    // the signal goes out in both cases.
    m_saved.status = m_store.add(r);
    m_saved.stored = m_saved.status.ok();
    // As the store holds it: its number, its hash, who stored it.
    if (m_saved.stored)
        r = m_store.lastStored();
    emit recordChanged();
}

// Ends the run in two parts: sampling and queue stop now, while the fields and the line wait until
// the last reply is in. m_step is set without setStep(), so that stepChanged() is sent only when
// everything is back in place.
void CalibrationAssistant::end(bool recorded)
{
    stopSampling();
    m_requests.clearQueue();
    m_step = Step::Idle;
    m_ending = true;
    // Once the line is quiet: the window's own count, then its polling, as they were.
    // The check read its raw readings into the alkaline row: the rows end as the
    // calibration's points left them.
    const bool checked = m_check.nominal > 0;
    m_requests.whenIdle([this, recorded, checked] {
        if (checked) {
            WindowFields &f = m_controller.fields();
            f.setText(Controls::txtsetValue(1), QString::number(m_alkaline.raw));
            f.setText(Controls::txtsetValue(2), QString::number(m_acid.raw));
        }
        // The count goes back before the line is let go, so that the window's polling resumes with
        // its own setting.
        if (m_dataLength)
            m_controller.fields().setText(Controls::txtDataLength, *m_dataLength);
        m_dataLength.reset();
        m_controller.lineUse().letGo(LineUse::User::Assistant);
        // Cleared before the signals, so a slot connected to them can start the next calibration.
        m_ending = false;
        emit stepChanged(Step::Idle);
        emit finished(recorded);
    });
}
