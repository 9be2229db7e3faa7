/*
 * Turns one sensor's counters into named faults. Each rule is a free function that reads a tally
 * and the line's facts, returns nothing when its evidence is too thin, and otherwise a Finding
 * filled by finding() with the figures that fired it. diagnose() runs the rules in a fixed order,
 * on the recent tally first and, for a rule that stays quiet there, on the total. The rules keep
 * no state and do not see one another's results, so several can fire on the same trouble.
 */
#include "features/health/diagnosis.h"

#include "serial/usblatency.h"

#include <cmath>
#include <functional>

namespace {

using Sign = HealthTally::Sign;
using Rule = std::function<std::optional<Finding>(const HealthTally &, const LineFacts &)>;

// The floor under the rules that go by a share: up to 300 requests this count decides, beyond that
// the 1 % does.
constexpr qint64 kFew = 3;

// At least the share p of n, counted up: one in a hundred of 50 requests is one.
bool atLeastShare(qint64 count, qint64 n, double p)
{
    // Nothing is rounded: 1 of 50 passes at 0.01 because 1 >= 0.5, while 3 of 400 fails because 3
    // < 4. With n at zero every count passes, so the callers test a minimum count first.
    return double(count) >= p * double(n);
}

// The sound count and the latencies come from the same tally the rule read, so a finding from the
// total carries the total's figures. The latencies stay empty when none was measured. The recent
// flag keeps its default of true; diagnose() clears it.
Finding finding(HealthRule rule, qint64 count, qint64 of, const HealthTally &t)
{
    Finding f;
    f.rule = rule;
    f.count = count;
    f.of = of;
    f.sound = t.count(VerdictKind::Sound);
    f.p50Ms = t.latency.percentile(0.5);
    f.p99Ms = t.latency.percentile(0.99);
    f.maxMs = t.latency.max();
    return f;
}

std::optional<Finding> noAnswer(const HealthTally &t, const LineFacts &)
{
    // A single frame, even a corrupt or late one, rules this cause out. Noise and echoes are not
    // in frames() and do not.
    if (t.requests < 5 || t.frames() > 0)
        return std::nullopt;
    return finding(HealthRule::NoAnswer, t.requests, t.requests, t);
}

std::optional<Finding> intermittent(const HealthTally &t, const LineFacts &)
{
    // A request whose reply came after its wait was answered, late.
    const qint64 missed = std::max<qint64>(0, t.count(Sign::Silent) - t.count(VerdictKind::Late));
    // With 10 silent waits and 8 late replies only 2 are missed, too few to fire. Late replies
    // also count where their wait was not silent, so the difference needs its floor of zero.
    // Without the test for sound replies a dead line would fire here as well as in noAnswer().
    if (missed < kFew || t.count(VerdictKind::Sound) < kFew ||
        !atLeastShare(missed, t.requests, 0.01))
        return std::nullopt;
    return finding(HealthRule::Intermittent, missed, t.requests, t);
}

std::optional<Finding> lateReplies(const HealthTally &t, const LineFacts &facts)
{
    const qint64 late = t.count(VerdictKind::Late);
    if (late < kFew || !atLeastShare(late, t.requests, 0.01))
        return std::nullopt;
    Finding f = finding(HealthRule::LateReplies, late, t.requests, t);
    // Half again the longest latency seen, to the next 10 ms.
    const double longest = f.maxMs.value_or(0);
    // A longest latency of 42 ms gives 63, then 6.3 tens, counted up to 7: an allowance of 70 ms.
    // With no latency measured the result is 0.
    f.allowanceMs = int(std::ceil(longest * 1.5 / 10.0)) * 10;
    f.timerMs = int(facts.latencyTimer.count());
    return f;
}

std::optional<Finding> usbLatency(const HealthTally &t, const LineFacts &facts)
{
    const auto timer = facts.latencyTimer.count();
    // The timer holds each reply back by up to its length, by how much depends on when the
    // reply began against its tick: its mark is in the slowest replies.
    const auto slow = t.latency.percentile(0.99);
    // A timer of 16 ms needs five measured latencies and a p99 of 8 ms or more. The first test
    // also turns away lines without a timer, whose value is 0.
    if (timer < 2 || t.latency.count() < 5 || !slow || *slow < double(timer) / 2)
        return std::nullopt;
    Finding f = finding(HealthRule::UsbLatency, qint64(t.latency.count()), t.requests, t);
    f.timerMs = int(timer);
    f.timerPath = usbLatencyTimerPath(facts.device);
    return f;
}

std::optional<Finding> noise(const HealthTally &t, const LineFacts &)
{
    const qint64 n = t.count(VerdictKind::Noise);
    if (n < kFew || !atLeastShare(n, t.requests, 0.01))
        return std::nullopt;
    return finding(HealthRule::NoiseBeforeReplies, n, t.requests, t);
}

std::optional<Finding> stray(const HealthTally &t, const LineFacts &)
{
    const qint64 n = t.count(Sign::Stray);
    if (n < kFew || !atLeastShare(n, t.requests, 0.01))
        return std::nullopt;
    return finding(HealthRule::NoiseBetweenFrames, n, t.requests, t);
}

std::optional<Finding> crcFaults(const HealthTally &t, const LineFacts &)
{
    // The address read's corrupt replies are two sensors answering, not the cable; those an
    // echo taken for the reply spoilt are the echo's.
    const qint64 hurt = t.count(Sign::AddressReadHurt) + t.count(Sign::EchoSpoilt);
    // The explained replies leave both sides of the ratio: 6 damaged of 200 frames with 4 of them
    // explained leaves 2 of 196, and nothing fires.
    const qint64 damaged = t.damaged() - hurt;
    const qint64 frames = t.frames() - hurt;
    // Unlike atLeastShare(), exactly 1 % is not enough: 3 of 300 stays quiet, 4 of 300 fires.
    if (damaged < kFew || double(damaged) <= 0.01 * double(frames))
        return std::nullopt;
    Finding f = finding(HealthRule::CrcFaults, damaged, frames, t);
    // The tally's CRC count still includes the replies taken off above, so it is capped at
    // damaged; otherwise count less crc, the wrong lengths, could fall below zero.
    f.crc = std::min(damaged, t.count(VerdictKind::Crc));
    return f;
}

// Three kinds of evidence are tried in turn and the first that holds is returned, so how names one
// of them even when more apply.
std::optional<Finding> sharedAddress(const HealthTally &t, const LineFacts &)
{
    const qint64 hurt = t.count(Sign::AddressReadHurt);
    // The share is of address reads, not of all requests: 2 hurt of 4 reads fires, 2 of 5 does
    // not.
    if (hurt >= 2 && atLeastShare(hurt, t.count(Sign::AddressRead), 0.5)) {
        Finding f = finding(HealthRule::SharedAddress, hurt, t.count(Sign::AddressRead), t);
        f.how = Finding::How::AddressRead;
        return f;
    }
    const qint64 doubled = t.count(Sign::Doubled);
    if (doubled >= 2) {
        Finding f = finding(HealthRule::SharedAddress, doubled, t.requests, t);
        f.how = Finding::How::Doubled;
        return f;
    }
    const qint64 spoilt = t.count(Sign::EchoSpoilt);
    // Two replies on the line at once corrupt nearly every one: a sound one where they missed.
    const qint64 frames = t.frames() - spoilt;
    const qint64 damaged = t.damaged() - spoilt;
    // Corrupt replies to the address read stay in these figures, unlike in crcFaults(). 10 damaged
    // of 11 frames fires (10 >= 9.9), 5 of 6 does not (5 < 5.4).
    if (damaged >= 5 && atLeastShare(damaged, frames, 0.9)) {
        Finding f =
            finding(HealthRule::SharedAddress, t.damaged() - spoilt, t.frames() - spoilt, t);
        f.how = Finding::How::AllCorrupt;
        return f;
    }
    return std::nullopt;
}

std::optional<Finding> adapterEcho(const HealthTally &t, const LineFacts &)
{
    const qint64 n = t.count(Sign::EchoTaken);
    // No share is asked for: three echoes are enough however many requests there were.
    if (n < kFew)
        return std::nullopt;
    return finding(HealthRule::AdapterEcho, n, t.requests, t);
}

} // namespace

QString ruleName(HealthRule rule)
{
    switch (rule) {
    case HealthRule::NoAnswer:
        return QStringLiteral("no-answer");
    case HealthRule::Intermittent:
        return QStringLiteral("intermittent");
    case HealthRule::LateReplies:
        return QStringLiteral("late-replies");
    case HealthRule::UsbLatency:
        return QStringLiteral("usb-latency");
    case HealthRule::NoiseBeforeReplies:
        return QStringLiteral("noise-before-replies");
    case HealthRule::NoiseBetweenFrames:
        return QStringLiteral("noise-between-frames");
    case HealthRule::CrcFaults:
        return QStringLiteral("crc-faults");
    case HealthRule::SharedAddress:
        return QStringLiteral("shared-address");
    case HealthRule::AdapterEcho:
        // The last rule leaves the switch for the return below, so every path gives a name. With
        // no default label, a compiler can warn when a rule is added without a case.
        break;
    }
    return QStringLiteral("adapter-echo");
}

Diagnosis diagnose(const HealthTally &recent, const HealthTally &total, std::chrono::seconds window,
                   const LineFacts &facts)
{
    // The order here is the order of the findings, and so of the names and texts shown for them.
    static const Rule rules[] = {noAnswer, intermittent, lateReplies,   usbLatency, noise,
                                 stray,    crcFaults,    sharedAddress, adapterEcho};
    Diagnosis d;
    d.window = window;
    d.requests = recent.requests;
    d.requestsTotal = total.requests;
    d.soundRatio = recent.soundRatio();
    d.p99Ms = recent.latency.percentile(0.99);
    for (const Rule &rule : rules) {
        // A rule adds one finding at most. The recent tally wins; the total is asked only when the
        // rule is quiet there, and its finding is marked as not recent.
        if (auto f = rule(recent, facts)) {
            d.findings.append(*f);
        } else if (auto g = rule(total, facts)) {
            g->recent = false;
            d.findings.append(*g);
        }
    }
    return d;
}

Diagnosis diagnose(const SensorHealth &health, qint64 nowNs, const LineFacts &facts)
{
    return diagnose(health.recent(nowNs), health.total(), health.window(), facts);
}
