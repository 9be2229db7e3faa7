#pragma once

#include "modbus/busframe.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <chrono>
#include <optional>
#include <vector>

// Splits the bytes a listener hears on a line another master owns into frames, as the line
// and the protocol both tell them. Fed with each read's bytes and the time the read came; it
// holds no port and no timer.
//
// Where bytes carry their timing, a silence of 3.5 characters ends a frame. Inside a read
// that held several frames (a USB adapter hands bytes on every 16 ms), the lengths each
// function's request and reply must have find them, confirmed by the CRC; a request predicts
// its reply's length, and the reply is paired with it. A stretch that fits no frame is told as
// an unsound frame of the shape it starts with, an `unknown` frame (a function no table names)
// or noise, with its bytes, and the split goes on at the next sound frame. A silence between
// reads that a sound frame spans was the port holding bytes back: such gaps are not taken for
// silences after that.
//
// Work is bounded: every start of a frame is tried once its bytes are there (a frame has at
// most 256), and what can no longer start a frame is not looked at again.
class FrameSplitter {
public:
    struct Options {
        qint32 baud = 19200;
        // What the port may hold bytes back at least (a USB adapter's latency timer).
        std::chrono::microseconds holdBack{0};
    };

    explicit FrameSplitter(const Options &options);

    // The bytes of one read, which came at arrivalUs (steady clock, microseconds): the frames
    // they end, in line order.
    QList<BusFrame> feed(const QByteArray &bytes, qint64 arrivalUs);
    // No byte came until nowUs: what the silence ends.
    QList<BusFrame> idle(qint64 nowUs);
    // Everything still held, as it stands (the listener stops).
    QList<BusFrame> finish();
    // When idle() may next end something; none while nothing is held.
    std::optional<qint64> idleDueUs() const;

    // The transactions ended since the last call: each request with its reply, or without one
    // when the next request came first (or finish() was called).
    QList<BusTransaction> takeTransactions();

    // The silence that ends a frame, and what the port was seen to hold bytes back.
    qint64 frameGapUs() const { return m_gapUs; }
    qint64 holdBackUs() const { return m_holdBackUs; }
    // How many times a start of a frame was tried: the work, which grows with the bytes.
    qint64 startsTried() const { return m_tried; }

private:
    enum class FitKind { Sound, Pending, None };
    struct Fit {
        FitKind kind = FitKind::None;
        FrameRole role = FrameRole::Noise;
        int length = 0; // Sound: the frame's; Pending: the bytes needed to decide
    };

    Fit fitAt(int p, bool final) const;
    // The first offset after 0 where a sound frame starts (from `from`); -1 when none yet.
    int scanAhead(bool final, int &firstPending);
    void process(bool endSilent, bool final);
    void emitSound(int length, FrameRole role);
    void emitStretch(int length, bool replyFollows);
    // Tells the first `length` bytes; `stretch`: the bytes up to the next sound frame or the
    // end, which a frame of a known shape may take across a gap a port's timer could make.
    int classifyPiece(int length, int stretch, bool replyFollows);
    int spanTo(int want, int stretch) const;
    const BusFrame *answerable(int p) const;
    bool echoInTime(const BusFrame &request, int p) const;
    // awaitedReply: the reply to the awaited request whatever its header says (garbled).
    void emitFrame(int length, FrameRole role, Verdict verdict, bool awaitedReply = false);
    void drop(int length);
    bool silentBefore(int i) const;
    void resetScan();
    void endAwaited();

    qint64 m_byteUs;
    qint64 m_gapUs;
    qint64 m_holdBackUs;
    QByteArray m_buf;
    std::vector<qint64> m_endUs;       // when each held byte had crossed (estimated)
    std::vector<qint64> m_gapBeforeUs; // the line's silence before each held byte, at least
    std::vector<qint64> m_readGapUs;   // for a read's first byte: the time since the read before
    qint64 m_lastArrivalUs = 0;
    bool m_endSilentDone = false;
    int m_scanned = 1; // offsets below this were tried (None or in m_pending)
    std::vector<std::pair<int, int>> m_pending; // offset, bytes needed to decide
    std::optional<BusFrame> m_awaited;          // the request whose reply may come next
    std::optional<BusFrame> m_answered;   // the request last answered: a second answer is a fault
    QHash<quint8, qint64> m_turnaroundUs; // the longest turnaround seen, by address
    qint64 m_seq = 0;
    mutable qint64 m_tried = 0;
    QList<BusFrame> m_out;
    QList<BusTransaction> m_transactions;
};
