/*
 * Counts each ended query under its verdict, once for the whole poll and once for its address, and
 * turns the counts into the summary's lines. Both sets of counts change together in count() and
 * lateReply(), so the total agrees with the sum over the addresses. The summary follows the
 * addresses given to the constructor, while silent() starts from those a query was counted for.
 */
#include "cli/polltally.h"

#include "cli/clitext.h"

#include <algorithm>

namespace {

const QString kSound = QStringLiteral("sound");

// A verdict's place in a summary: sound first, then as the traffic history lists them, none
// last.
int rank(const QString &verdict)
{
    static const QStringList order{QStringLiteral("sound"),   QStringLiteral("crc"),
                                   QStringLiteral("address"), QStringLiteral("function"),
                                   QStringLiteral("length"),  QStringLiteral("exception")};
    // Only the part before the colon is looked up: "exception:02" becomes "exception", place 5. A
    // word not in the list, such as "late", gets 6, and "none" gets 7.
    const QString kind = verdict.section(QLatin1Char(':'), 0, 0);
    if (verdict == QLatin1String("none"))
        return int(order.size()) + 1;
    const qsizetype at = order.indexOf(kind);
    return at >= 0 ? int(at) : int(order.size());
}

} // namespace

void PollTally::count(int address, const QString &verdict, int tries)
{
    ++m_all[verdict];
    ++m_byAddress[address][verdict];
    m_tries += tries;
    m_triesByAddress[address] += tries;
    if (!m_asked.contains(address))
        m_asked << address;
}

void PollTally::lateReply(int address)
{
    const QString none = QStringLiteral("none");
    // A reference into the map, so the loop below changes the stored counts. Past the check, m_all
    // holds at least one none too, as count() adds to both.
    Counts &counts = m_byAddress[address];
    if (counts.value(none) == 0)
        return;
    for (Counts *c : {&counts, &m_all}) {
        // A verdict that falls to 0 is removed, since line() would print it as "0 none". The query
        // only moves from none to late, so queries() stays the same.
        if (--(*c)[none] == 0)
            c->remove(none);
        ++(*c)[QStringLiteral("late")];
    }
}

qint64 PollTally::queries() const
{
    qint64 n = 0;
    for (const qint64 c : m_all)
        n += c;
    return n;
}

QString PollTally::line(const Counts &counts, qint64 tries)
{
    qint64 queries = 0;
    QStringList verdicts = counts.keys();
    for (const qint64 c : counts)
        queries += c;
    // The keys come sorted by text and the sort is stable, so equal ranks keep that order:
    // exception:02 before exception:03.
    std::stable_sort(verdicts.begin(), verdicts.end(),
                     [](const QString &a, const QString &b) { return rank(a) < rank(b); });
    // Sound always, the others where a query came to them.
    QStringList parts{QStringLiteral("%1 %2").arg(counts.value(kSound)).arg(kSound)};
    for (const QString &v : std::as_const(verdicts))
        if (v != kSound)
            parts << QStringLiteral("%1 %2").arg(counts.value(v)).arg(v);
    const QString written =
        tries > queries ? QStringLiteral(", ") + Cli::tr("%1 tries").arg(tries) : QString();
    return (queries == 1 ? Cli::tr("1 query") : Cli::tr("%1 queries").arg(queries)) + written +
           QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QStringList PollTally::summary() const
{
    QStringList lines{QStringLiteral("poll: ") + line(m_all, m_tries)};
    if (m_polled.size() > 1)
        for (const int address : m_polled)
            lines << QStringLiteral("poll: ") + Cli::tr("address %1: %2")
                                                    .arg(address)
                                                    .arg(line(m_byAddress.value(address),
                                                              m_triesByAddress.value(address)));
    return lines;
}

QList<int> PollTally::silent() const
{
    QList<int> silent;
    for (const int address : m_asked)
        if (m_byAddress.value(address).value(kSound) == 0)
            silent << address;
    // With an empty m_polled each indexOf gives -1, and the order first asked is kept.
    std::stable_sort(silent.begin(), silent.end(),
                     [this](int a, int b) { return m_polled.indexOf(a) < m_polled.indexOf(b); });
    return silent;
}
