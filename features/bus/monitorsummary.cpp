/*
 * Adds up what was heard on the bus and words the totals as lines of text. Transactions go into a
 * tally per address and frames into counters for the whole bus; the two take() overloads touch no
 * common field, so a caller has to feed both. lines() only reads the totals and can be called at
 * any point, giving the addresses in ascending order because QMap sorts its keys.
 */
#include "features/bus/monitorsummary.h"

#include <QCoreApplication>

namespace {
// Supplies tr() and its translation context, as MonitorSummary is not a QObject.
struct SummaryText {
    Q_DECLARE_TR_FUNCTIONS(SummaryText)
};
} // namespace

void MonitorSummary::take(const BusTransaction &t)
{
    // The first request to an address creates its tally with all counts at zero.
    Tally &a = m_addresses[t.request.address()];
    ++a.requests;
    switch (t.verdict.kind) {
    case VerdictKind::Sound:
        ++a.answered;
        break;
    case VerdictKind::Exception:
        ++a.exceptions;
        break;
    case VerdictKind::NoReply:
        ++a.unanswered;
        break;
    // Listed one by one with no default, so a compiler can warn when a new kind has been put in no
    // group. Each kind listed raises one outcome counter, which keeps the four outcomes adding up
    // to requests.
    case VerdictKind::Crc:
    case VerdictKind::Address:
    case VerdictKind::Function:
    case VerdictKind::Length:
    case VerdictKind::Unexpected:
    case VerdictKind::Echo:
    case VerdictKind::Noise:
    case VerdictKind::Early:
    case VerdictKind::Late:
    case VerdictKind::MbapProtocol:
    case VerdictKind::MbapLength:
    case VerdictKind::OtherTransaction:
    case VerdictKind::LinkUp:
    case VerdictKind::LinkDown:
    case VerdictKind::DeviceLost:
    case VerdictKind::NotWritten:
        ++a.faulty;
        break;
    }
    // Latencies have their own count, so a request without one does not pull the mean down: 2.0
    // and 3.0 ms over three requests give 2.5 ms.
    if (t.latencyMs) {
        a.latencySumMs += *t.latencyMs;
        a.latencyMaxMs = std::max(a.latencyMaxMs, *t.latencyMs);
        ++a.latencies;
    }
}

void MonitorSummary::take(const BusFrame &f)
{
    ++m_frames;
    // The first match wins, so a frame raises at most one counter besides m_frames, and noise is
    // not also counted as unexpected.
    if (f.role == FrameRole::Noise) {
        ++m_noiseFrames;
        m_noiseBytes += f.bytes.size();
    } else if (f.role == FrameRole::Unknown) {
        ++m_unknown;
    } else if (f.verdict.kind == VerdictKind::Unexpected) {
        ++m_unexpected;
    }
}

QStringList MonitorSummary::lines() const
{
    QStringList out;
    for (auto it = m_addresses.begin(); it != m_addresses.end(); ++it) {
        const Tally &a = it.value();
        QString line = SummaryText::tr("address %1: %2 requests, %3 answered, %4 exceptions, "
                                       "%5 faulty, %6 unanswered")
                           .arg(it.key())
                           .arg(a.requests)
                           .arg(a.answered)
                           .arg(a.exceptions)
                           .arg(a.faulty)
                           .arg(a.unanswered);
        // With no latency measured the clause is left out, as a mean of 0.0 ms would read like a
        // measurement.
        if (a.latencies > 0)
            line += SummaryText::tr("; turnaround %1 ms mean, %2 ms max")
                        .arg(a.latencyMeanMs(), 0, 'f', 1)
                        .arg(a.latencyMaxMs, 0, 'f', 1);
        out << line;
    }
    out << SummaryText::tr("%1 frames; noise %2 (%3 bytes), unknown functions %4, replies "
                           "nobody asked for %5")
               .arg(m_frames)
               .arg(m_noiseFrames)
               .arg(m_noiseBytes)
               .arg(m_unknown)
               .arg(m_unexpected);
    return out;
}
