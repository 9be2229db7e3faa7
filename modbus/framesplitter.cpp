#include "modbus/framesplitter.h"

#include "modbus/frameshapes.h"

#include <algorithm>
#include <bit>

namespace {

// Bytes still held that could be a frame cut short wait this long after the last read before
// they are told as they stand: a frame that may yet end is not cut at a gap a port's timer
// could have made.
constexpr qint64 kSettleUs = 100'000;
// A gap inside a sound frame longer than this is not an adapter's timer, and not learnt.
constexpr qint64 kMaxHoldBackUs = 50'000;
constexpr int kHighestAddress = 247;
constexpr quint8 kAnyAddress = 0xFA;
constexpr quint8 kHighestExceptionCode = 0x0B; // gateway target failed to respond
// A sensor's turnaround before any reply showed its own, and the leeway given to one seen.
constexpr qint64 kUsualTurnaroundUs = 10'000;
constexpr qint64 kTurnaroundLeewayUs = 5'000;
// An adapter's usual latency timer: a late read now and then makes the hold-back learnt longer.
constexpr qint64 kUsualHoldBackUs = 20'000;

const quint8 *bytesOf(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

bool plausibleRequestAddress(quint8 a)
{
    return a <= kHighestAddress || a == kAnyAddress; // 0: broadcast
}

bool plausibleReplyAddress(quint8 a)
{
    return a >= 1 && a <= kHighestAddress;
}

// Fields a request's byte count must agree with, where the bytes are there.
bool plausibleRequest(const quint8 *b, int available)
{
    const auto word = [b](int i) { return (b[i] << 8) | b[i + 1]; };
    switch (b[1]) {
    case 15:
        return available < 7 || b[6] == (word(4) + 7) / 8;
    case 16:
        return available < 7 || b[6] == 2 * word(4);
    case 23:
        return available < 11 || b[10] == 2 * word(8);
    default:
        return true;
    }
}

// A reply's byte count or exception code as the functions make them.
bool plausibleReply(const quint8 *b, int available)
{
    if (available < 3)
        return true;
    if (b[1] & kExceptionBit)
        return b[2] >= 1 && b[2] <= kHighestExceptionCode;
    switch (b[1]) {
    case 1:
    case 2:
        return b[2] >= 1;
    case 3:
    case 4:
    case 23:
        return b[2] >= 2 && b[2] % 2 == 0;
    default:
        return true;
    }
}

} // namespace

FrameSplitter::FrameSplitter(const Options &options)
    : m_byteUs(10'000'000 / qMax<qint32>(1, options.baud)),
      // 3.5 characters, and 1.75 ms above 19200 baud, as RTU fixes it.
      m_gapUs(options.baud > 19200 ? 1750 : 35'000'000 / qMax<qint32>(1, options.baud)),
      m_holdBackUs(options.holdBack.count())
{
}

FrameSplitter::Fit FrameSplitter::fitAt(int p, bool final) const
{
    ++m_tried;
    const int available = int(m_buf.size()) - p;
    if (available < 2)
        return final ? Fit{} : Fit{FitKind::Pending, FrameRole::Noise, p + 2};
    const quint8 *b = bytesOf(m_buf) + p;
    int need = 0;
    std::optional<Fit> sound;
    const auto tryLength = [&](FrameRole role, int length, int needs) {
        if (sound)
            return;
        if (length == 0) { // its byte count not there yet
            need = need == 0 ? p + needs : std::min(need, p + needs);
            return;
        }
        if (length < 4 || length > kMaxRtuFrame)
            return;
        if (available < length) {
            need = need == 0 ? p + length : std::min(need, p + length);
            return;
        }
        if (crcSoundAt(b, length))
            sound = Fit{FitKind::Sound, role, length};
    };
    const quint8 address = b[0];
    const quint8 function = b[1];
    const bool exception = function & kExceptionBit;
    bool predicted = false;
    if (const BusFrame *asked = answerable(p); asked && plausibleReply(b, available)) {
        predicted = true;
        if (exception) {
            tryLength(FrameRole::Exception, kExceptionLength, 2);
        } else if (const auto length =
                       predictedReplyLength(bytesOf(asked->bytes), int(asked->bytes.size()));
                   length && echoInTime(*asked, p)) {
            tryLength(FrameRole::Reply, *length, 2);
        }
    }
    if (!exception && plausibleRequestAddress(address) && plausibleRequest(b, available)) {
        if (const auto shape = requestLength(b, available))
            tryLength(FrameRole::Request, shape->length, shape->needs);
    }
    if (!predicted && plausibleReplyAddress(address) && plausibleReply(b, available)) {
        if (const auto shape = replyLength(b, available))
            tryLength(exception ? FrameRole::Exception : FrameRole::Reply, shape->length,
                      shape->needs);
    }
    if (sound)
        return *sound;
    if (need > 0 && !final)
        return {FitKind::Pending, FrameRole::Noise, need};
    return {};
}

int FrameSplitter::scanAhead(bool final, int &firstPending)
{
    const int n = int(m_buf.size());
    int found = -1;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (!final && it->second > n) {
            ++it;
            continue;
        }
        const Fit f = fitAt(it->first, final);
        if (f.kind == FitKind::None) {
            it = m_pending.erase(it);
            continue;
        }
        if (f.kind == FitKind::Sound)
            found = found < 0 ? it->first : std::min(found, it->first);
        else
            it->second = f.length;
        ++it;
    }
    for (; m_scanned < n; ++m_scanned) {
        const Fit f = fitAt(m_scanned, final);
        if (f.kind == FitKind::Sound) {
            found = found < 0 ? m_scanned : std::min(found, m_scanned);
            break; // tried again next time: it stays a start until it is taken
        }
        if (f.kind == FitKind::Pending)
            m_pending.emplace_back(m_scanned, f.length);
    }
    firstPending = n;
    for (const auto &[offset, needs] : m_pending)
        firstPending = std::min(firstPending, offset);
    return found;
}

// The request a reply starting at p would answer: the one awaited, or else the one last
// answered (a second answer to it, two sensors at one address; a copy of that request is the
// master's next one, not a second echo).
const BusFrame *FrameSplitter::answerable(int p) const
{
    const int available = int(m_buf.size()) - p;
    if (available < 2)
        return nullptr;
    const quint8 *b = bytesOf(m_buf) + p;
    // A write's reply echoes what it wrote (5 and 6: the whole request; 15 and 16: its address
    // and count), so another write is no reply to it.
    const auto fits = [&](const BusFrame &request) {
        const quint8 *r = bytesOf(request.bytes);
        if (!mayAnswer(r, b[0], b[1]))
            return false;
        const bool echoes = b[1] == 5 || b[1] == 6 || b[1] == 15 || b[1] == 16;
        return !echoes || available < 6 || std::equal(b + 2, b + 6, r + 2);
    };
    if (m_awaited && fits(*m_awaited))
        return &*m_awaited;
    if (m_answered && fits(*m_answered) &&
        !m_buf.mid(p, m_answered->bytes.size()).startsWith(m_answered->bytes))
        return &*m_answered;
    return nullptr;
}

// A write's echo is its request's bytes again, and so is the master's next request when the
// sensor stayed silent: a copy is the echo only when it starts as soon as that address's
// sensor turns round, as its other replies showed (with some leeway), or before any did, within
// a sensor's usual turnaround; not after a master's timeout.
bool FrameSplitter::echoInTime(const BusFrame &request, int p) const
{
    const QByteArray &r = request.bytes;
    if (m_buf.size() - p < r.size() || m_buf.mid(p, r.size()) != r)
        return true; // no copy: not in question
    const auto seen = m_turnaroundUs.constFind(request.address());
    const qint64 within = seen == m_turnaroundUs.constEnd()
                              ? kUsualTurnaroundUs
                              : *seen + std::max<qint64>(kTurnaroundLeewayUs, *seen / 2);
    // Times behind an adapter are as good as its timer: a byte held back looks later.
    const qint64 blur = std::min(m_holdBackUs, kUsualHoldBackUs);
    const qint64 start = m_endUs[size_t(p)] - m_byteUs;
    return start - request.lastUs <= within + blur + m_gapUs;
}

bool FrameSplitter::silentBefore(int i) const
{
    return m_gapBeforeUs[size_t(i)] >= m_gapUs + m_holdBackUs;
}

void FrameSplitter::resetScan()
{
    m_scanned = 1;
    m_pending.clear();
}

void FrameSplitter::drop(int length)
{
    m_buf.remove(0, length);
    m_endUs.erase(m_endUs.begin(), m_endUs.begin() + length);
    m_gapBeforeUs.erase(m_gapBeforeUs.begin(), m_gapBeforeUs.begin() + length);
    m_readGapUs.erase(m_readGapUs.begin(), m_readGapUs.begin() + length);
    resetScan();
}

void FrameSplitter::endAwaited()
{
    if (!m_awaited)
        return;
    BusTransaction t;
    t.request = *m_awaited;
    t.verdict.kind = VerdictKind::NoReply;
    m_transactions.append(t);
    m_awaited.reset();
}

void FrameSplitter::emitFrame(int length, FrameRole role, Verdict verdict, bool awaitedReply)
{
    BusFrame f;
    f.seq = ++m_seq;
    f.role = role;
    f.bytes = m_buf.left(length);
    f.firstUs = m_endUs.front() - m_byteUs;
    f.lastUs = m_endUs[size_t(length - 1)];
    f.verdict = verdict;
    const bool answer = role == FrameRole::Reply || role == FrameRole::Exception;
    if (answer && m_awaited && length >= 2 &&
        (awaitedReply || mayAnswer(bytesOf(m_awaited->bytes), f.address(), f.function()))) {
        f.answers = m_awaited->seq;
        const qint64 turnaround = std::max<qint64>(0, f.firstUs - m_awaited->lastUs);
        f.latencyMs = double(turnaround) / 1000.0;
        // What this sensor's turnaround is, learnt from replies that are no copy of their
        // request.
        if (f.verdict.sound() && f.bytes != m_awaited->bytes) {
            qint64 &seen = m_turnaroundUs[f.address()];
            seen = std::max(seen, turnaround);
        }
        m_transactions.append({*m_awaited, f, f.latencyMs, f.verdict});
        m_answered = m_awaited;
        m_awaited.reset();
    } else if (answer && f.verdict.sound()) {
        f.verdict.kind = VerdictKind::Unexpected; // no request heard asked for it
    } else if (answer && f.verdict.kind == VerdictKind::Exception) {
        f.verdict = Verdict{VerdictKind::Unexpected, 0};
    }
    drop(length);
    m_out.append(f);
}

void FrameSplitter::emitSound(int length, FrameRole role)
{
    // A read boundary inside a sound frame was no silence of the line: the port held the
    // bytes back that long, and gaps as long say nothing of the line after this.
    for (int i = 1; i < length; ++i)
        if (m_readGapUs[size_t(i)] <= kMaxHoldBackUs)
            m_holdBackUs = std::max(m_holdBackUs, m_readGapUs[size_t(i)]);
    const quint8 address = quint8(m_buf[0]);
    Verdict verdict{VerdictKind::Sound, 0};
    if (role == FrameRole::Exception)
        verdict = Verdict{VerdictKind::Exception, quint8(m_buf[2])};
    if (role == FrameRole::Request) {
        endAwaited();
        m_answered.reset();
        emitFrame(length, role, verdict);
        if (address != 0) // a broadcast is answered by nobody
            m_awaited = m_out.last();
        return;
    }
    emitFrame(length, role, verdict);
}

// How many bytes a frame of `want` bytes takes from a stretch of `stretch`: all it can, across
// the gaps a port's timer could make, never across a longer silence.
int FrameSplitter::spanTo(int want, int stretch) const
{
    const int limit = std::min(want, stretch);
    for (int i = 1; i < limit; ++i)
        if (m_gapBeforeUs[size_t(i)] > kMaxHoldBackUs)
            return i;
    return limit;
}

int FrameSplitter::classifyPiece(int length, int stretch, bool replyFollows)
{
    const quint8 *b = bytesOf(m_buf);
    const quint8 function = length >= 2 ? b[1] : 0;
    const bool exception = function & kExceptionBit;
    const BusFrame *asked = answerable(0);
    // The reply a request awaited (or a second one), garbled or cut: the shape its request gave
    // it. A function no table names has none but its exception's.
    const std::optional<int> shaped =
        !asked      ? std::nullopt
        : exception ? std::optional<int>(kExceptionLength)
                    : predictedReplyLength(bytesOf(asked->bytes), int(asked->bytes.size()));
    if (shaped && !(replyFollows && m_awaited && asked == &*m_awaited)) {
        const int want = *shaped;
        const int take = spanTo(want, stretch);
        emitFrame(take, exception ? FrameRole::Exception : FrameRole::Reply,
                  Verdict{take < want ? VerdictKind::Length : VerdictKind::Crc, 0});
        return take;
    }
    if (length >= 4 && !exception && !knownFunction(function) && plausibleRequestAddress(b[0])) {
        // A function no table names, ended by silence or the next sound frame, or where its
        // CRC ends it when garbled bytes follow (its exception, cut or flipped); its exception
        // may follow. Without its CRC it is told from noise by nothing.
        int end = 0;
        for (int k = 4; k <= std::min(length, kMaxRtuFrame) && end == 0; ++k)
            if (crcSoundAt(b, k))
                end = k;
        if (end > 0) {
            endAwaited();
            m_answered.reset();
            emitFrame(end, FrameRole::Unknown, Verdict{VerdictKind::Sound, 0});
            m_awaited = m_out.last();
            return end;
        }
    }
    // The awaited reply with its address or its function garbled (a flipped bit touches one
    // byte): the bytes its request gave it are there, and a request of that function would
    // have another length.
    if (m_awaited && !replyFollows && length >= 2) {
        const quint8 *r = bytesOf(m_awaited->bytes);
        const auto oneBit = [](quint8 x, quint8 y) { return std::popcount(quint8(x ^ y)) == 1; };
        const bool addressHeld = b[0] == r[0];
        const bool functionHeld = (function & ~kExceptionBit) == r[1];
        const bool oneFlip = addressHeld
                                 ? oneBit(function, r[1]) || oneBit(function, r[1] | kExceptionBit)
                                 : oneBit(b[0], r[0]);
        const std::optional<int> want = functionHeld && exception
                                            ? std::optional<int>(kExceptionLength)
                                            : predictedReplyLength(r, int(m_awaited->bytes.size()));
        const auto asRequest = requestLength(b, length);
        if (addressHeld != functionHeld && oneFlip && want && spanTo(*want, stretch) == *want &&
            (!asRequest || asRequest->length != *want)) {
            emitFrame(*want, exception ? FrameRole::Exception : FrameRole::Reply,
                      Verdict{VerdictKind::Crc, 0}, true);
            return *want;
        }
    }
    if (length >= 4 && !exception && plausibleRequestAddress(b[0])) {
        // A whole request of its shape whose CRC fails; a master writes requests whole, so
        // fewer bytes are not one.
        const auto shape = requestLength(b, length);
        if (shape && shape->length >= 4 && shape->length <= kMaxRtuFrame &&
            spanTo(shape->length, stretch) == shape->length) {
            endAwaited(); // another request: the one before it goes unanswered
            m_answered.reset();
            emitFrame(shape->length, FrameRole::Request, Verdict{VerdictKind::Crc, 0});
            return shape->length;
        }
    }
    // Noise up to a frame of an unknown function that the silence ends, if one is there.
    int noise = length;
    for (int k = 1; k + 4 <= length && noise == length; ++k)
        if (plausibleRequestAddress(b[k]) && !(b[k + 1] & kExceptionBit) &&
            !knownFunction(b[k + 1]) && crcSoundAt(b + k, length - k))
            noise = k;
    emitFrame(noise, FrameRole::Noise, Verdict{VerdictKind::Noise, 0});
    return noise;
}

void FrameSplitter::emitStretch(int length, bool replyFollows)
{
    // Pieces between the line's silences, each told on its own; a frame of a known shape may
    // take bytes past a silence that may have been a port's timer.
    while (length > 0) {
        int piece = 1;
        while (piece < length && !silentBefore(piece))
            ++piece;
        length -= classifyPiece(piece, length, replyFollows);
    }
}

void FrameSplitter::process(bool endSilent, bool final)
{
    while (!m_buf.isEmpty()) {
        const int n = int(m_buf.size());
        const Fit first = fitAt(0, final);
        if (first.kind == FitKind::Sound) {
            emitSound(first.length, first.role);
            continue;
        }
        int firstPending = n;
        const int q = scanAhead(final, firstPending);
        // A frame that may still end is given its bytes before a frame inside it is believed.
        if (q > 0 && (first.kind == FitKind::None || q >= first.length)) {
            const Fit next = fitAt(q, final);
            const bool replyFollows =
                next.role == FrameRole::Reply || next.role == FrameRole::Exception;
            emitStretch(q, replyFollows && m_awaited.has_value());
            continue;
        }
        if (first.kind == FitKind::Pending)
            return;
        if (final) {
            emitStretch(n, false);
            return;
        }
        // No frame starts before the first pending start: what lies before the last silence
        // ahead of it is done; so is a long run of garbage.
        int cut = 0;
        for (int s = 1; s <= firstPending && s < n; ++s)
            if (silentBefore(s))
                cut = s;
        if (endSilent && firstPending >= n)
            cut = n;
        if (cut == 0 && firstPending >= kMaxRtuFrame)
            cut = firstPending;
        if (cut == 0)
            return;
        emitStretch(cut, false);
    }
}

QList<BusFrame> FrameSplitter::feed(const QByteArray &bytes, qint64 arrivalUs)
{
    const int n = int(bytes.size());
    if (n > 0) {
        // The read's last byte had crossed when it came, the others one character apart
        // before it; never sooner than the byte before them had crossed.
        const qint64 gap = arrivalUs - qint64(n) * m_byteUs - m_lastArrivalUs;
        const qint64 previousEnd = m_endUs.empty() ? m_lastArrivalUs : m_endUs.back();
        for (int i = 0; i < n; ++i) {
            qint64 end = arrivalUs - qint64(n - 1 - i) * m_byteUs;
            const qint64 after = (i == 0 ? previousEnd : m_endUs.back()) + m_byteUs;
            end = std::min(arrivalUs, std::max(end, after));
            m_endUs.push_back(end);
            m_gapBeforeUs.push_back(i == 0 ? std::max<qint64>(0, gap) : 0);
            m_readGapUs.push_back(i == 0 ? arrivalUs - m_lastArrivalUs : 0);
        }
        m_buf.append(bytes);
        m_lastArrivalUs = arrivalUs;
        m_endSilentDone = false;
        process(false, false);
    }
    QList<BusFrame> out;
    out.swap(m_out);
    return out;
}

QList<BusFrame> FrameSplitter::idle(qint64 nowUs)
{
    const qint64 quiet = nowUs - m_lastArrivalUs;
    if (!m_buf.isEmpty() && quiet >= m_gapUs + m_holdBackUs) {
        m_endSilentDone = true;
        process(true, quiet >= kSettleUs + m_holdBackUs);
    }
    QList<BusFrame> out;
    out.swap(m_out);
    return out;
}

QList<BusFrame> FrameSplitter::finish()
{
    process(true, true);
    endAwaited();
    QList<BusFrame> out;
    out.swap(m_out);
    return out;
}

std::optional<qint64> FrameSplitter::idleDueUs() const
{
    if (m_buf.isEmpty())
        return std::nullopt;
    return m_lastArrivalUs + m_holdBackUs + (m_endSilentDone ? kSettleUs : m_gapUs);
}

QList<BusTransaction> FrameSplitter::takeTransactions()
{
    QList<BusTransaction> out;
    out.swap(m_transactions);
    return out;
}
