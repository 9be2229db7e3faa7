#pragma once

#include "features/calibration/buffertable.h"
#include "features/calibration/calibrationrecord.h"
#include "features/calibration/calibrationstore.h"
#include "features/calibration/stabilityrule.h"
#include "features/form/windowrequest.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class Controller;

struct AssistantSettings {
    std::chrono::milliseconds samplingPeriod{1000}; // a raw reading and a temperature each
    std::chrono::milliseconds replyTimeout{1000};
    StabilitySettings stability;
    int minPointDistance = 100; // counts; closer points need a confirmation
    double hintLow = 0.2;       // the coefficient row's hint "0.2000-5.0000"
    double hintHigh = 5.0;
    std::chrono::milliseconds trendSpan{60000};
    // The steady clock, ms; the process's steady clock when empty.
    std::function<qint64()> clock;
};

// The guided two-point calibration: a listener of the stream of exchanges and a driver of the
// window's own commands. It reads the raw reading with the window's calibration-point read
// (cmdREAD(1) at the alkaline point, cmdREAD(2) at the acid point) and the temperature with a
// measurement of at least three registers (slot 1, txtValue(1)) once a period, computes with
// cmdCuaF, writes with cmdSet(0), proves the write with cmdREADS and keeps a record. The
// window's polling is paused while it runs; its fields end as the manual steps leave them.
class CalibrationAssistant : public QObject {
    Q_OBJECT
public:
    // Check: as left, a reading in the check buffer after the write and its read-back.
    enum class Step { Idle, Sensor, Alkaline, Acid, Coefficient, Write, Check, Record };

    // What a step asks the operator to confirm before it goes on.
    enum class Question {
        StillMoving, // the point is taken before the reading is stable
        PointsClose, // the two readings are closer than the setting
        OutsideHint, // the coefficient lies outside the hint 0.2-5.0
        NotVerified, // the record is kept although the sensor did not confirm the coefficient
    };
    // Why a step cannot go on at all.
    enum class Refusal {
        None,
        BadAddress, // not a whole number from 1 to 247
        NoTag,
        BadText,     // the tag or the operator is no text for a record (checkRecordText)
        NoReading,   // no raw reading yet
        NotComputed, // the readings and buffers give no coefficient
        Busy,        // a write or read-back is still on the line
        PortClosed,  // the sensor's port could not be opened
        Expired,     // a buffer is past its expiry date and no reason is given
        BadLot,      // a lot or its date is no text for a record
        NotHoldable, // the coefficient is no positive scaling the sensor can hold
    };
    struct Advance {
        bool done = false;
        QList<Question> ask; // confirm all of these, then call again with confirmed
        Refusal refusal = Refusal::None;
    };

    struct Sensor {
        QString address; // txtStationID
        QString tag;
        QString operatorName;
        BufferTable::Pair pair = BufferTable::pairs().first();
        // The port (COMn) and rate the sensor is on; the window is put on them as its own
        // 保存设置 does when they are not its line already. None: the window's line as it is.
        std::optional<int> commPort;
        std::optional<qint32> baud;
        // As left: the buffer of the check after the write (either of the pair, or a third).
        BufferTable::Buffer check = BufferTable::Buffer::Phosphate;
        double acceptLimit = 0.05; // pH, either side, for as found and as left
        int intervalDays = 180;
        // Each buffer's lot and expiry ("2027-06-30"), by buffer; one not given is recorded as
        // not recorded, never refused for it.
        struct Lot {
            QString lot;
            QString expiry;
        };
        QList<QPair<BufferTable::Buffer, Lot>> lots;
        QString expiredReason; // why a buffer past its expiry is used anyway
        // The day the expiry dates are judged on; today when invalid.
        QDate today;

        Lot lotOf(BufferTable::Buffer buffer) const;
        // The buffers in use whose expiry date lies before today.
        QList<BufferTable::Buffer> expired() const;
    };

    struct TrendSample {
        qint64 timeMs;
        int raw;
    };
    // The point page: the newest reading and how settled it is.
    struct Live {
        std::optional<int> raw;
        std::optional<double> temperature;
        std::optional<double> ph; // what the sensor shows now, slot 0 of the measurement
        std::optional<BufferTable::AtTemperature> buffer; // the point's buffer at temperature
        StabilityVerdict stability;
        bool stable = false;                 // the rule holds and the newest read was answered
        std::optional<double> settleSeconds; // when it first became stable
        double elapsedSeconds = 0;           // since the point's first sound reading
        WindowRequest::Result lastRead = WindowRequest::Result::Sound;
        WindowRequest::Result lastTemperature = WindowRequest::Result::Sound;
        QList<TrendSample> trend; // the raw readings of the trend span, oldest first
        int samples = 0;          // readings done, each its raw reading and then its temperature
        bool taken = false;
    };

    enum class WriteOutcome {
        None,
        Pending,
        Verified,    // the word read back is the word written
        Mismatch,    // the sensor answered with another word
        WriteFailed, // the write got no sound echo
        ReadFailed,  // the read-back got no sound reply
        NotWritable, // the coefficient gives no register word
    };
    struct WriteState {
        WriteOutcome outcome = WriteOutcome::None;
        WindowRequest::Result failure = WindowRequest::Result::Sound;
        std::optional<int> wordWritten;
        std::optional<int> wordReadBack;
        int attempts = 0;
    };

    struct Saved {
        bool stored = false;
        CalibrationStore::Status status;
    };

    CalibrationAssistant(Controller &controller, CalibrationStore &store,
                         AssistantSettings settings = {}, QObject *parent = nullptr);
    ~CalibrationAssistant() override;

    const AssistantSettings &settings() const { return m_settings; }
    Step step() const { return m_step; }
    bool running() const { return m_step != Step::Idle; }
    // Idle, but the window's polling and fields are still to be given back.
    bool ending() const { return m_ending; }

    // Opens the sensor step: pauses polling, takes the address from txtStationID.
    void start();
    const Sensor &sensor() const { return m_sensor; }
    void setSensor(const Sensor &sensor);

    // The next step; from a point step only once the point is taken; from the record it ends.
    Advance next(bool confirmed = false);
    // Back one step; a point step is measured afresh. Not from the record.
    bool back();
    // Ends the assistant wherever it is; nothing is recorded.
    void cancel();

    // Point steps: the live reading, taking the point, measuring it afresh.
    const Live &live() const { return m_live; }
    // Whether the raw reading shown may be taken: the newest read was answered, and the read
    // after it, if one is on its way, went out no longer than a sample period ago (a line lost
    // since, or a sensor gone silent, leaves an old reading on show that no point is taken
    // from).
    bool readingCurrent() const;
    // Refused (NoReading) unless the reading is current.
    Advance take(bool confirmed = false);
    void retake();
    // The point's buffer, nominal value and row of the window (1 alkaline, 2 acid; the check
    // reads row 1).
    BufferTable::Buffer pointBuffer(Step point) const;
    const CalibrationPoint &point(Step point) const;

    // As found: the coefficient word the sensor held before anything was written.
    std::optional<int> foundWord() const { return m_foundWord; }

    // The coefficient step.
    QString coefficient() const { return m_record.coefficient; }
    bool outsideHint() const { return m_record.outsideHint; }
    bool computed() const { return m_computed; }

    // The write step: started on entering it, retried on request.
    const WriteState &write() const { return m_write; }
    void retryWrite();
    void setNote(const QString &note) { m_note = note; }

    // The record step.
    const CalibrationRecord &record() const { return m_record; }
    const Saved &saved() const { return m_saved; }

signals:
    void stepChanged(CalibrationAssistant::Step step);
    void liveChanged();
    void coefficientChanged();
    void writeChanged();
    void recordChanged();
    // Idle again: after the record (true) or cancelled (false).
    void finished(bool recorded);

private:
    qint64 now() const;
    void setStep(Step step);
    int row() const { return m_step == Step::Acid ? 2 : 1; }
    CalibrationPoint &currentPoint();
    void readFoundCoefficient();

    // The window on the sensor's line; false when its port is still closed.
    bool onSensorLine();
    void startPoint();
    void stopSampling();
    void cycle();
    void onRaw(WindowRequest::Result result, const Exchange &reply);
    void onTemperature(WindowRequest::Result result, const Exchange &reply);
    void scheduleCycle();

    void compute();
    void startWrite();
    void keepRecord();
    void end(bool recorded);

    Controller &m_controller;
    CalibrationStore &m_store;
    AssistantSettings m_settings;
    WindowRequest m_requests;
    StabilityRule m_rule;
    QTimer m_cycleTimer;

    Step m_step = Step::Idle;
    bool m_ending = false;
    Sensor m_sensor;
    Live m_live;
    bool m_sampling = false;
    quint64 m_pointRun = 0; // counts the points measured, so a late reply is not the next one's
    std::optional<qint64> m_firstReadingMs; // the point's first sound reading
    qint64 m_rawAtMs = 0;                   // the newest sound raw reading
    qint64 m_cycleStartMs = 0;
    CalibrationPoint m_alkaline;
    CalibrationPoint m_acid;
    CalibrationPoint m_check;
    std::optional<int> m_foundWord;
    bool m_computed = false;
    // Zero, negative or rounding to word 0: equal readings or swapped buffers; never written.
    bool m_holdable = false;
    WriteState m_write;
    QString m_note;
    CalibrationRecord m_record;
    Saved m_saved;

    // The window as the assistant found it.
    std::optional<QString> m_dataLength; // txtDataLength, when it had to be raised
};
