#pragma once

#include "modbus/linerules.h"
#include "modbus/sendbuf.h"
#include "modbus/transactionresult.h"
#include "modbus/verdict.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <optional>

// One request on the line, from its write to its end: which of the bytes that come are its
// reply, judged as a real line carries them. It is fed with the bytes the port gives and the
// time they came, and holds no port and no timer, so it is tested and fuzzed without either.
//
// A frame ends when the awaited length is in (the reply's, or an exception's), when the line
// falls silent after bytes whose CRC is sound (an exception, a frame of another shape), or at
// the deadline, with whatever came. Before it, the adapter's echo of the request and a few
// noise bytes are skipped. A sound frame (or an exception) ends the transaction; an unsound
// one, or one sooner than the line can carry it, is kept and the wait goes on for the real
// answer until the deadline.
class LineTransaction {
public:
    // Why the bytes are looked at: the owed count came in, the line fell silent, or the
    // deadline passed (the last look).
    enum class Look { Count, Silence, Deadline };
    // How it ended, as its result says.
    using End = TransactionResult::Outcome;
    // A stretch of the bytes that came, and what it is.
    struct Piece {
        QByteArray bytes;
        Verdict verdict;
        bool frame = false; // judged as the reply; echo and noise are not
    };
    // Noise bytes skipped before a frame, at most: more than that is a garbled reply.
    static constexpr int kMaxNoise = 3;

    // allowance: the sensor's time to turn round, beyond the line's time. previous: the
    // request written before, when its wait ended with no answer: its sound reply, coming now,
    // is late, and not this request's.
    LineTransaction(const SendBuf &request, const LineRules &rules,
                    std::chrono::microseconds allowance,
                    std::optional<SendBuf> previous = std::nullopt);

    const SendBuf &request() const { return m_request; }
    const LineRules &rules() const { return m_rules; }
    // Since the write: the request and the longest reply on the line, the allowance and the
    // port's latency.
    std::chrono::nanoseconds deadline() const { return m_deadline; }
    // Since the write: the soonest a frame of length bytes can be whole after the request,
    // less a tolerance for the rates of two clocks.
    std::chrono::nanoseconds earliest(int length) const;

    // The bytes still to come before the next look is worth it.
    int owed() const;
    // What the port is to gather before the first look: an exception's 5 bytes, or fewer
    // for a shorter reply. The frame's first bytes then say how long it is.
    static int firstOwed(const SendBuf &request);
    // The bytes taken and not yet judged.
    int held() const { return int(m_held.size()); }

    // Takes the bytes that came since the last call, the last of them at `at` (since the
    // write), and gives what it made of them, in order. The deadline's look ends the
    // transaction whatever came.
    QList<Piece> take(const QByteArray &bytes, std::chrono::nanoseconds at, Look look);
    std::optional<End> end() const { return m_end; }

private:
    // Skips the adapter's echo at the front; false while its bytes may still be coming.
    bool skipEcho(std::chrono::nanoseconds at, Look look, QList<Piece> &out);
    bool isAdapterEcho(std::chrono::nanoseconds at) const;
    bool complete(const QByteArray &frame) const;
    // The length a frame's first bytes give it (an exception's 5, a read's 5 + its byte count,
    // the address change's own 6-byte answer); the awaited length while they do not tell.
    int frameLength(const QByteArray &frame) const;
    bool early(int length, std::chrono::nanoseconds at) const;

    // The verdict of held bytes that cannot become a sound frame any more.
    Verdict judgeUnsound(const QByteArray &frame) const;

    SendBuf m_request;
    std::optional<SendBuf> m_previous;
    QByteArray m_requestBytes;
    LineRules m_rules;
    int m_length = 0; // the awaited reply's
    std::chrono::nanoseconds m_deadline{0};
    QByteArray m_held;
    int m_target = 0; // the held bytes the next look waits for
    bool m_echoSkipped = false;
    bool m_framed = false; // a frame was judged, unsound
    std::optional<End> m_end;
};
