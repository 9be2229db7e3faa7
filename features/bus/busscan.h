#pragma once

#include "modbus/exchange.h"
#include "modbus/transport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

class CommPort;

// What a scan looks through.
struct ScanOptions {
    static constexpr int kLowestAddress = 1;
    static constexpr int kHighestAddress = 247; // the last unicast address of Modbus
    static constexpr int kLongestAllowanceMs = 10000;

    QList<int> rates{4800, 9600, 14400, 19200};
    int from = 1;
    int to = 35;
    // The sensor's time to turn round, added to every probe's time on the line.
    std::chrono::milliseconds allowance{20};
    // How many times more a probe is written when it gets no sound reply in its wait.
    int retries = 0;
    // Every address at every rate, whatever the address read gave.
    bool thorough = false;

    bool valid() const;
};

// A sensor the scan found.
struct ScanFind {
    int baud = 0;
    int address = 0;
    std::optional<Reading> ph; // none when no reading came
    std::optional<Reading> temperature;
    std::optional<double> replyMs; // the time its reading (or, without one, its find) took
    qint64 wallMs = 0;             // when that reply came, ms since the epoch, UTC
    int utcOffsetS = 0;            // and the local clock's offset then
};

// Where the scan is.
struct ScanProgress {
    int baud = 0;
    std::optional<int> address;        // the address probed; none for the address read
    int found = 0;                     // sensors found so far
    double fraction = 0;               // of the scan's time on the line, from 0 to 1
    std::chrono::milliseconds left{0}; // the longest the rest may take on the line
};

// The bus scan: for each rate, the address read (FA hex), which every sensor answers. A sound
// reply is one sensor; an unsound one is several answering at once, and each address of the
// range is then probed with a short measurement read; silence is no sensor at that rate.
// Thorough probes every address at every rate. Each sensor found is read once for its pH and
// temperature, and listed only when that second probe at its rate has a sound reply. Every probe's
// transaction waits no longer than the line needs and the allowance (plus the port's latency); a
// sound reply ends its wait at once. The port's settings are the window's again when the scan ends,
// whatever ends it. On a network port, whose rate is the device server's, the scan tries
// addresses, not rates: one pass, every address probed.
class BusScan : public QObject {
    Q_OBJECT
public:
    enum class End {
        Done,
        Cancelled,
        PortClosed,  // the port was closed or the device went away
        RateRefused, // the port would not take a rate
    };

    BusScan(Transport &transport, CommPort &port, QObject *parent = nullptr);
    ~BusScan() override;

    // False when a scan runs, the options are out of range or the port is closed.
    bool start(const ScanOptions &options);
    void cancel();
    bool running() const { return m_running; }
    const QList<ScanFind> &found() const { return m_found; }
    // Replies of this scan that came after their probe's wait had ended: a longer allowance
    // would have heard them in time.
    int lateReplies() const { return m_lateReplies; }
    // Sensors that answered one probe and not the next at that rate: a reply that came too
    // late for its own probe's wait, heard in the next one's, looks like that.
    int unconfirmed() const { return m_unconfirmed; }
    // A probe of one address answered from another: a sensor (or a gateway) that does not
    // answer at the address asked, not a matter of timing.
    struct OtherAddress {
        int asked = 0;
        int answered = 0;
        bool operator==(const OtherAddress &) const = default;
    };
    const QList<OtherAddress> &otherAddresses() const { return m_otherAddresses; }
    // Every probe the scan sent was answered by the network gateway's own exception (0A, 0B):
    // the gateway is there and no sensor answered it. The code of the last one; none otherwise.
    std::optional<quint8> gatewayRefusedAll() const;
    const ScanOptions &options() const { return m_options; }

    // The time on the line of a scan that finds nothing: every probe waited out.
    static std::chrono::microseconds emptyLineTime(const ScanOptions &options);

signals:
    void started();
    void progressed(const ScanProgress &progress);
    void sensorFound(const ScanFind &find);
    // The port has its settings back when this comes.
    void finished(BusScan::End end);

private:
    enum class Stage { AddressRead, Sweep, Reading };
    enum class Outcome { Sound, Unsound, Silent };

    int baud() const { return m_options.rates.value(m_rateIndex); }
    void beginRate();
    void beginSweep();
    void beginReadings();
    void send(const LineRequest &probe);
    void onFinished();
    void step(Outcome outcome, const Exchange *reply);
    void note(int address, const Exchange &reply);
    void finish(End end);
    // The last rate is done: once a probe that went unanswered has had the time of one more
    // wait for its reply to come late, the scan is.
    void finishDone();
    std::chrono::microseconds wait(quint8 count) const;
    std::chrono::microseconds probeWait(const SendBuf &frame) const;
    std::chrono::microseconds timeLeft() const;
    void reportProgress(std::optional<int> address);

    Transport &m_transport;
    CommPort &m_port;
    QPointer<CommPort> m_portAlive; // a scan cut short by the end of the program leaves it be
    ScanOptions m_options;
    bool m_running = false;
    quint64 m_run = 0; // counts the scans, so a step queued by one is not taken by the next
    QString m_savedSettings;
    QList<ScanFind> m_found;
    int m_lateReplies = 0;
    int m_unconfirmed = 0;
    QList<OtherAddress> m_otherAddresses;
    int m_probesEnded = 0;
    int m_gatewayRefusals = 0;
    quint8 m_gatewayCode = 0;
    bool m_lastUnanswered = false;           // the last probe's wait ended with no sound reply
    bool m_lastFromOther = false;            // and a reply from another address came
    std::chrono::microseconds m_lastWait{0}; // the last probe's wait
    QList<ScanFind> m_atRate;                // found at this rate, still to be read
    int m_rateIndex = 0;
    Stage m_stage = Stage::AddressRead;
    int m_address = 0;        // Sweep: the address probed; Reading: the index into m_atRate
    Reply *m_reply = nullptr; // the probe awaited
    std::chrono::microseconds m_spent{0}; // line time of the probes sent so far
};
