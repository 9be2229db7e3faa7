#pragma once

#include "features/health/healthtally.h"
#include "features/health/sensorhealth.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The causes the diagnosis can name, each a rule over a sensor's counters.
enum class HealthRule {
    NoAnswer,           // no request answered, nothing heard
    Intermittent,       // requests left unanswered between sound replies
    LateReplies,        // sound replies after their wait
    UsbLatency,         // a USB adapter holding the replies back
    NoiseBeforeReplies, // stray bytes before replies
    NoiseBetweenFrames, // stray bytes between frames, answering no request
    CrcFaults,          // replies with a wrong CRC or length
    SharedAddress,      // two sensors answering at one address
    AdapterEcho,        // the adapter's echo taken for replies
};
// The rule's machine name: no-answer, intermittent, late-replies, usb-latency,
// noise-before-replies, noise-between-frames, crc-faults, shared-address, adapter-echo.
QString ruleName(HealthRule rule);

// What the port tells of the line beside its counters.
struct LineFacts {
    QString device;                            // the serial device, "/dev/ttyUSB0"; empty else
    std::chrono::milliseconds latencyTimer{0}; // a USB adapter's latency timer, 0 for none
};

// One rule that fired, with the figures that fired it.
struct Finding {
    // How shared-address was shown: corrupt replies to the address read, requests answered
    // twice, or every reply corrupt.
    enum class How { Counts, AddressRead, Doubled, AllCorrupt };

    HealthRule rule = HealthRule::NoAnswer;
    How how = How::Counts;
    bool recent = true; // in the judging window; otherwise since the start only
    qint64 count = 0;   // the faults the rule counts
    qint64 of = 0;      // out of: requests, or replies heard
    qint64 sound = 0;   // sound replies beside them
    qint64 crc = 0;     // crc-faults: of count, the wrong CRCs (the rest wrong lengths)
    std::optional<double> p50Ms, p99Ms, maxMs;
    int allowanceMs = 0; // late-replies: the allowance the latencies ask for
    int timerMs = 0;     // usb-latency: the adapter's latency timer
    QString timerPath;   // and where it is set
};

// The diagnosis of one sensor: what fired, or enough requests to call the line healthy.
struct Diagnosis {
    QList<Finding> findings;
    qint64 requests = 0;              // judged in the window
    qint64 requestsTotal = 0;         // since the start
    std::optional<double> soundRatio; // in the window
    std::optional<double> p99Ms;      // in the window
    std::chrono::seconds window{0};

    bool judged() const { return requests >= kEnough || requestsTotal >= kEnough; }
    bool healthy() const { return findings.isEmpty() && judged(); }
    // Fewer requests than this in the window are too few to call a line healthy.
    static constexpr qint64 kEnough = 5;
};

// Each rule judged over the judging window and, where it does not fire there, since the start.
// A rule fires only on its evidence:
//   no-answer             5 requests or more, and no frame heard (the echo aside)
//   intermittent          3 requests or more and 1 % of them left with nothing heard, beside
//                         3 sound replies or more
//   late-replies          3 late replies or more, and 1 % of the requests
//   usb-latency           an adapter's latency timer of 2 ms or more, 5 replies or more, and
//                         their p99 latency half the timer or more
//   noise-before-replies  3 bursts of noise or more, and 1 % of the requests
//   noise-between-frames  3 bursts of stray bytes or more between frames (a second sound
//                         reply aside), and 1 % of the requests
//   crc-faults            3 replies or more with a wrong CRC or length, and over 1 % of the
//                         replies heard (the address read's aside)
//   shared-address        2 corrupt replies or more to the address read, half of them or
//                         more; or 2 requests or more answered twice; or 5 corrupt replies
//                         or more, nine in ten of those heard
//   adapter-echo          3 requests or more heard back as their own reply
Diagnosis diagnose(const HealthTally &recent, const HealthTally &total, std::chrono::seconds window,
                   const LineFacts &facts);
// The same for a sensor's counters at nowNs.
Diagnosis diagnose(const SensorHealth &health, qint64 nowNs, const LineFacts &facts);
