#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What the queries of a poll came to, counted by the verdict each ended with ("sound", or
// the traffic history's word: "crc", "address", "exception:02", "none" when nothing came)
// and, when several addresses are polled in turn, per address.
class PollTally {
public:
    // addresses: those polled in turn; empty for a poll of one address.
    explicit PollTally(QList<int> addresses = {}) : m_polled(std::move(addresses)) {}

    // tries: the times the query was written, its retries included.
    void count(int address, const QString &verdict, int tries = 1);
    // The reply of one of address's queries counted none came after its wait: that query
    // counts as late. Nothing when none of its queries is counted none.
    void lateReply(int address);
    qint64 queries() const;

    // "poll: 3 queries: 0 sound, 3 crc" ("3 queries, 5 tries" where some were written again),
    // then for several addresses a line for each:
    // "poll: address 2: 2 queries: 0 sound, 2 none".
    QStringList summary() const;
    // The addresses asked at least once that never gave a sound reply, in the order polled.
    QList<int> silent() const;

private:
    using Counts = QMap<QString, qint64>;
    static QString line(const Counts &counts, qint64 tries);

    QList<int> m_polled;
    Counts m_all;
    QMap<int, Counts> m_byAddress;
    qint64 m_tries = 0; // the writes, retries included
    QMap<int, qint64> m_triesByAddress;
    QList<int> m_asked; // in the order first asked
};
