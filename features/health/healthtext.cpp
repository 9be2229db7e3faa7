/*
 * Puts a diagnosis into translated words. A finding passes through evidence for the figures that
 * fired its rule and through remedy for the advice, both choosing their sentence by the rule,
 * while summary condenses the whole diagnosis to one line. The small formatters for spans,
 * latencies and shares serve these three and outside callers alike, so a figure reads the same
 * wherever it is shown. Nothing is kept between calls.
 */
#include "features/health/healthtext.h"

#include <QStringList>

namespace {

// One decimal, with a point in every locale: 3.14 gives "3.1" and 0.04 gives "0.0".
QString number(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

QString HealthText::duration(std::chrono::seconds span)
{
    // No span is rounded: 300 s gives "5 min" and 3600 s "60 min", but 90 s stays "90 s". Zero
    // counts as whole minutes, "0 min".
    if (span.count() % 60 == 0)
        return tr("%1 min").arg(span.count() / 60);
    return tr("%1 s").arg(span.count());
}

QString HealthText::latency(std::optional<double> ms)
{
    return ms ? tr("%1 ms").arg(number(*ms)) : QStringLiteral("–");
}

QString HealthText::ratio(std::optional<double> share)
{
    // The share is a fraction of 1: 0.985 gives "98.5 %". With one decimal, 0.9996 already reads
    // "100.0 %".
    return share ? tr("%1 %").arg(number(*share * 100)) : QStringLiteral("–");
}

QString HealthText::evidence(const Finding &f, std::chrono::seconds window)
{
    QString figures;
    // There is no default: a rule without a case would leave figures empty, and the line would
    // hold only the span in brackets.
    switch (f.rule) {
    case HealthRule::NoAnswer:
        figures = tr("none of %1 requests answered, nothing heard").arg(f.of);
        break;
    case HealthRule::Intermittent:
        figures = tr("%1 of %2 requests went unanswered, with %3 sound replies around them")
                      .arg(f.count)
                      .arg(f.of)
                      .arg(f.sound);
        break;
    case HealthRule::LateReplies:
        figures = tr("%1 of %2 replies came after their wait (latency p99 %3, max %4)")
                      .arg(f.count)
                      .arg(f.of)
                      .arg(latency(f.p99Ms), latency(f.maxMs));
        break;
    case HealthRule::UsbLatency:
        // The timer is a bare number that takes its unit from the sentence; the percentiles bring
        // theirs from latency().
        figures = tr("the USB adapter holds received bytes back up to %1 ms (its latency "
                     "timer); the replies' latency p50 %2, p99 %3")
                      .arg(f.timerMs)
                      .arg(latency(f.p50Ms), latency(f.p99Ms));
        break;
    case HealthRule::NoiseBeforeReplies:
        figures = tr("%1 bursts of noise before replies in %2 requests").arg(f.count).arg(f.of);
        break;
    case HealthRule::NoiseBetweenFrames:
        figures = tr("%1 bursts of stray bytes between frames in %2 requests, answering none of "
                     "them")
                      .arg(f.count)
                      .arg(f.of);
        break;
    case HealthRule::CrcFaults:
        // Length faults are what remains of the count: 7 faults with 5 of them CRC read "5 CRC, 2
        // length". This needs crc to be a part of count.
        figures = tr("%1 of %2 replies with a wrong CRC or length (%3 CRC, %4 length)")
                      .arg(f.count)
                      .arg(f.of)
                      .arg(f.crc)
                      .arg(f.count - f.crc);
        break;
    case HealthRule::SharedAddress:
        // This rule can rest on different signs, so how picks the sentence.
        switch (f.how) {
        case Finding::How::AddressRead:
            figures = tr("%1 of %2 address reads (to FA, which every sensor answers) came "
                         "corrupt: more than one sensor answered")
                          .arg(f.count)
                          .arg(f.of);
            break;
        case Finding::How::Doubled:
            figures = tr("%1 requests answered twice: two sources at one address").arg(f.count);
            break;
        case Finding::How::AllCorrupt:
        case Finding::How::Counts:
            figures = tr("%1 of %2 replies corrupt: replies that collide").arg(f.count).arg(f.of);
            break;
        }
        // The breaks above leave only the inner switch; without this one the echo case would
        // overwrite figures.
        break;
    case HealthRule::AdapterEcho:
        figures = tr("%1 of %2 requests came back as their own reply: the adapter echoes "
                     "what it sends")
                      .arg(f.count)
                      .arg(f.of);
        break;
    }
    const QString span =
        f.recent ? tr("in the last %1").arg(duration(window)) : tr("since the start");
    // Both texts go in with one call, so a percent sign and digit inside figures would not be
    // taken for a placeholder.
    return tr("%1 (%2)").arg(figures, span);
}

QString HealthText::remedy(const Finding &f)
{
    switch (f.rule) {
    case HealthRule::NoAnswer:
        return tr("Check the wiring (A and B not swapped, the sensor powered), the address and "
                  "the rate: run the scan (phcal-cli scan) to find the sensor.");
    case HealthRule::Intermittent:
        return tr("The sensor answers, but not always: check its power supply (the voltage "
                  "under load, a loose terminal) and whether it is busy (another master "
                  "polling it, requests faster than it takes them).");
    case HealthRule::LateReplies:
        // Above 1 ms the timer can be lowered, so that is offered as a second way out. One arg
        // fills both places of %1.
        if (f.timerMs > 1)
            return tr("Give the replies an allowance of at least %1 ms (phcal-cli --timeout "
                      "%1; the window's line settings), or set the USB adapter's latency timer "
                      "to 1 ms.")
                .arg(f.allowanceMs);
        return tr("Give the replies an allowance of at least %1 ms (phcal-cli --timeout %1; "
                  "the window's line settings).")
            .arg(f.allowanceMs);
    case HealthRule::UsbLatency:
        return tr("Set the adapter's latency timer to 1 ms: echo 1 | sudo tee %1 (a udev rule "
                  "with ATTR{latency_timer}=\"1\" keeps it).")
            .arg(f.timerPath);
    case HealthRule::NoiseBeforeReplies:
        return tr("Check the bias (fail-safe) resistors and the 120 Ω terminators at both ends "
                  "of the bus; a driver that enables with a glitch needs time before it sends "
                  "(--rs485 rts-on-send,BEFORE_MS,AFTER_MS on the adapter's side).");
    case HealthRule::NoiseBetweenFrames:
        return tr("Check the 120 Ω terminators at both ends of the bus and the bias (fail-safe) "
                  "resistors, which hold an idle line quiet; a transmitter that lets go of the "
                  "line late rings after its frame (the sensor's, or the adapter's: "
                  "--rs485 rts-on-send,BEFORE_MS,AFTER_MS).");
    case HealthRule::CrcFaults:
        return tr("Check in this order: the cable (a twisted pair, no longer than the rate "
                  "allows: lower the rate on a long one), the termination (120 Ω at both ends "
                  "of the bus, none in between), the shield and ground (the shield grounded at "
                  "one end, a common ground between the adapter and the sensors).");
    case HealthRule::SharedAddress:
        return tr("Two sensors answer at one address: scan one address at a time (phcal-cli "
                  "scan --from N --to N), then give one of them another address "
                  "(change-address) with the other disconnected.");
    // Goes on to the return after the switch, which also gives a value without a case some text.
    case HealthRule::AdapterEcho:
        break;
    }
    return tr("Let the echo be learnt: --adapter-echo auto (or on) skips it, off takes it for "
              "the reply; or switch the adapter's echo off.");
}

QString HealthText::summary(const Diagnosis &d)
{
    // Findings come first: a rule that fired is named even if the requests are too few to call the
    // line healthy.
    if (!d.findings.isEmpty()) {
        QStringList names;
        for (const Finding &f : d.findings)
            names.append(ruleName(f.rule));
        return tr("not healthy: %1").arg(names.join(QStringLiteral(", ")));
    }
    // The larger count is quoted: with 3 requests in the window and 12 in all, the text says 12.
    if (!d.judged())
        return tr("too few requests to judge (%1; %2 needed)")
            .arg(std::max(d.requests, d.requestsTotal))
            .arg(Diagnosis::kEnough);
    // Judged, but the window alone holds too few requests, so the total is quoted and the window's
    // ratio and latency are left out.
    if (d.requests < Diagnosis::kEnough)
        return tr("healthy: %1 requests since the start, none of the faults the diagnosis "
                  "knows")
            .arg(d.requestsTotal);
    return tr("healthy: %1 requests in the last %2, %3 sound, latency p99 %4")
        .arg(d.requests)
        .arg(duration(d.window), ratio(d.soundRatio), latency(d.p99Ms));
}
