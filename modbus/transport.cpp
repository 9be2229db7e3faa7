#include "modbus/transport.h"

#include "modbus/hex.h"
#include "modbus/lineport.h"

#include <QDateTime>

#include <chrono>
#include <utility>

namespace {

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray bytesOf(const SendBuf &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
}

} // namespace

Transport::Transport(LinePort &port, QObject *parent)
    : QObject(parent), m_port(port), m_silence(port)
{
    connect(&m_port, &LinePort::bytesArrived, this, &Transport::onBytesArrived);
    connect(&m_port, &LinePort::lost, this, &Transport::onLost);
    connect(&m_port, &LinePort::refused, this, &Transport::onRefused);
    connect(&m_port, &LinePort::linkChanged, this, &Transport::onLinkChanged);
    // What came of the reply is all that will come: judged now, as at the deadline.
    connect(&m_port, &LinePort::interrupted, this, [this] {
        if (m_flight)
            look(LineTransaction::Look::Deadline);
    });
    connect(&m_silence, &SilenceWatch::silent, this, &Transport::onSilent);
    m_deadline.setSingleShot(true);
    // A coarse timer may fire 5 % late; the deadline is the line's time, to the millisecond.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &Transport::onDeadline);
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_unanswered)
            m_unanswered->settled = true;
        startQueued();
    });
    // Another adapter may be on the line now.
    connect(&m_port, &LinePort::lineChanged, this, [this] { m_echoLearned.reset(); });
}

Transport::~Transport()
{
    // The program ends: the replies still owned elsewhere outlive their line, finished by nobody.
    m_flight.reset();
    m_queued.clear();
    for (Reply *reply : m_live)
        reply->m_transport = nullptr;
}

LineRules Transport::lineRules() const
{
    LineRules rules;
    rules.rate = m_port.lineRate();
    rules.lineTiming = m_lineTiming == LineSetting::Auto ? m_port.hasLineTiming()
                                                         : m_lineTiming == LineSetting::On;
    rules.adapterEcho = m_adapterEcho;
    if (m_adapterEcho == LineSetting::Auto && m_echoLearned)
        rules.adapterEcho = *m_echoLearned ? LineSetting::On : LineSetting::Off;
    rules.latency = m_port.addedLatency();
    return rules;
}

int Transport::held() const
{
    return m_flight ? m_flight->txn.held() : 0;
}

Exchange Transport::record(Exchange::Direction direction, QByteArray bytes, qint64 ns)
{
    Exchange r;
    r.direction = direction;
    r.steadyNs = ns;
    r.wallMs = QDateTime::currentMSecsSinceEpoch();
    // The local clock's offset, looked up again once a minute: a full local time costs more
    // than the rest of the record.
    if (r.wallMs - m_offsetCheckedMs >= 60000 || r.wallMs < m_offsetCheckedMs) {
        m_utcOffsetS = QDateTime::fromMSecsSinceEpoch(r.wallMs).offsetFromUtc();
        m_offsetCheckedMs = r.wallMs;
    }
    r.utcOffsetS = m_utcOffsetS;
    r.bytes = std::move(bytes);
    r.cmdType = m_flight ? m_flight->request.cmdType : m_lastCmdType;
    r.request = m_lastRequest;
    return r;
}

bool Transport::write(Reply &reply, LineRequest request)
{
    const SendBuf frame = reply.request();
    // The reply's clock starts before the bytes go: a reply can then never look sooner than
    // it is.
    const qint64 writtenNs = steadyNowNs();
    if (!m_port.writeFrame(bytesOf(frame)))
        return false;
    const std::optional<Unanswered> previous = std::exchange(m_unanswered, std::nullopt);
    m_lastRequest = frame;
    m_lastCmdType = reply.cmdType();
    ++reply.m_result.tries;
    m_flight.emplace(
        Flight{LineTransaction(frame, lineRules(), reply.m_allowance.time,
                               previous ? std::optional(previous->request) : std::nullopt),
               &reply, std::move(request), writtenNs, previous, std::nullopt});
    const Exchange tx = record(Exchange::Direction::Tx, bytesOf(frame), writtenNs);
    m_flight->writtenWallMs = tx.wallMs;
    m_flight->lastBytesNs = writtenNs;
    m_flight->writtenUtcOffsetS = tx.utcOffsetS;
    const auto deadline = m_flight->txn.deadline();
    const qint64 leftNs = writtenNs + deadline.count() - steadyNowNs();
    m_deadline.start(int(std::max<qint64>(0, (leftNs + 999'999) / 1'000'000)));
    // An exception reply is shorter than the threshold: only the line's silence shows its end.
    m_silence.start(0, 0, true);
    emit requestWritten(frame);
    emit exchanged(tx);
    return true;
}

Reply *Transport::makeReply(LineRequest &request, Allowance allowance, QObject *owner)
{
    CrcRegister crc;
    sealFrame(request.frame, crc);
    return new Reply(*this, request.frame, request.cmdType, allowance, owner);
}

bool Transport::echoUnsettled(const SendBuf &request) const
{
    return m_adapterEcho == LineSetting::Auto && !m_echoLearned &&
           replyShape(request) == ReplyShape::WriteEcho;
}

Transport::Queued Transport::echoRead(const SendBuf &write, std::chrono::milliseconds allowance)
{
    // The first register of the write's sensor: harmless, and answered by every sensor.
    LineRequest read;
    read.cmdType = ReplyKind::Probe;
    read.frame = {write[0], 0x03, 0x00, 0x00, 0x00, 0x01};
    Reply *reply = makeReply(read, Allowance{allowance, 0}, this);
    connect(reply, &Reply::finished, reply, &QObject::deleteLater);
    return Queued{reply, std::move(read)};
}

void Transport::refuse(Reply &reply, const QString &echoUnknown)
{
    TransactionResult result;
    result.request = reply.request();
    result.cmdType = reply.cmdType();
    result.tries = reply.m_result.tries;
    result.outcome = TransactionResult::Outcome::NotWritten;
    result.echoUnknown = !echoUnknown.isEmpty();
    const QString portSays = m_port.writeRefusal();
    result.reason = result.echoUnknown    ? echoUnknown
                    : !portSays.isEmpty() ? portSays
                    : !m_port.isOpen()    ? tr("the port is not open")
                                          : tr("the port refused the bytes");
    result.lost = !m_port.isOpen();
    // The stream says what did not go, and why: nothing was sent.
    Exchange e = record(Exchange::Direction::Link, QByteArray(), steadyNowNs());
    e.request = result.request;
    e.cmdType = result.cmdType;
    e.verdict = Verdict{VerdictKind::NotWritten};
    e.note = result.reason;
    emit exchanged(e);
    emit concluded(result);
    // Finished now; said from the event loop, never from inside the caller's send: it has its
    // reply first.
    reply.finishLater(result);
}

Reply *Transport::sendNow(const LineRequest &request, Allowance allowance, QObject *owner)
{
    // One request on the line at a time, the line's own rules for each. A window's request
    // still waiting for the line is replaced by the next, as the window replaces it.
    if (m_disciplined) {
        std::vector<Reply *> replaced;
        for (const Queued &q : m_queued)
            if (q.replaceable)
                replaced.push_back(q.reply);
        for (Reply *r : replaced)
            r->abort();
        Reply *reply = send(request, allowance, owner);
        for (Queued &q : m_queued)
            if (q.reply == reply)
                q.replaceable = true;
        return reply;
    }
    if (m_flight)
        cutShort();
    LineRequest sealed = request;
    Reply *reply = makeReply(sealed, allowance, owner);
    if (!write(*reply, std::move(sealed)))
        refuse(*reply);
    return reply;
}

Reply *Transport::send(const LineRequest &request, Allowance allowance, QObject *owner)
{
    LineRequest sealed = request;
    Reply *reply = makeReply(sealed, allowance, owner);
    m_queued.push_back(Queued{reply, std::move(sealed)});
    startQueued();
    return reply;
}

void Transport::startQueued()
{
    // From the event loop: whoever ended the last transaction has settled its state first, and
    // the caller of send() holds its reply before anything of it happens.
    if (m_startQueued || m_queued.empty())
        return;
    m_startQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startQueued = false;
            if (m_flight || m_queued.empty() || m_settle.isActive())
                return;
            Queued next = std::move(m_queued.front());
            m_queued.pop_front();
            startNext(std::move(next));
        },
        Qt::QueuedConnection);
}

bool Transport::settleFirst()
{
    if (!m_unanswered || m_unanswered->settled || !m_port.isOpen() || lineRules().lineTiming ||
        m_port.pairsReplies())
        return false;
    // Without line timing a stale reply cannot be told by its time: it is waited out.
    m_settle.start(m_unanswered->allowance);
    return true;
}

void Transport::startNext(Queued queued)
{
    Reply &reply = *queued.reply;
    if (settleFirst()) {
        m_queued.push_front(std::move(queued));
        return;
    }
    if (echoUnsettled(reply.request())) {
        if (!queued.echoRead) {
            queued.echoRead = true;
            Queued read = echoRead(reply.request(), reply.m_allowance.time);
            m_queued.push_front(std::move(queued));
            return startNext(std::move(read));
        }
        // The read got no sound reply: nothing tells the sensor's confirmation from the
        // adapter's echo, so the write does not go.
        refuse(reply, tr("whether the port echoes each request is not known, and a read of "
                         "address %1 to learn it got no sound reply")
                          .arg(reply.request()[0]));
        return startQueued();
    }
    if (m_port.isOpen()) {
        // Each step may be refused; the write says whether the port took the request.
        m_port.discardInput();
        m_port.setBytesOwed(LineTransaction::firstOwed(reply.request()));
    }
    if (!m_port.isOpen() || !write(reply, std::move(queued.request))) {
        // Not written: its result says so at once, and the next one may go.
        refuse(reply);
        startQueued();
    }
}

void Transport::drop(Reply &reply)
{
    for (auto it = m_queued.begin(); it != m_queued.end(); ++it) {
        if (it->reply == &reply) {
            m_queued.erase(it);
            return;
        }
    }
    if (m_flight && m_flight->reply == &reply)
        cutShort(false, true);
}

void Transport::onBytesArrived()
{
    if (m_flight)
        return look(LineTransaction::Look::Count);
    // Stray bytes: published as one burst once the line falls silent after them.
    m_silence.start(0, 0, false);
}

void Transport::onSilent()
{
    if (m_flight)
        return look(m_flight->pastDeadline ? LineTransaction::Look::Deadline
                                           : LineTransaction::Look::Silence);
    publishStray();
}

void Transport::onDeadline()
{
    if (!m_flight)
        return;
    // A frame still coming is not cut in two at the deadline, the rest of it taken for the
    // start of the next request's reply: the line's silence after it ends it, as it ends every
    // frame, and the whole is judged (another request's reply, late, is told as such). A line
    // that never falls silent is cut once the longest frame could have crossed it.
    if (!m_flight->pastDeadline && (m_port.available() > 0 || m_flight->txn.held() > 0)) {
        m_flight->pastDeadline = true;
        const auto frameLimit =
            lineTime(kMaxRtuFrame, m_port.lineRate()) + 2 * SilenceWatch::frameGap(m_port);
        m_deadline.start(int(std::chrono::ceil<std::chrono::milliseconds>(frameLimit).count()));
        m_silence.start(0, m_flight->txn.held(), false);
        return;
    }
    look(LineTransaction::Look::Deadline);
}

void Transport::look(LineTransaction::Look why)
{
    // Every byte buffered now. Nothing is discarded after the read: a byte that comes
    // meanwhile is the reply's next one (a loaded machine may take the read well before the
    // reply's end), taken at the next look.
    const QByteArray bytes = m_port.takeReceived();
    const qint64 now = steadyNowNs();
    // A frame is timed by its own last byte: what the silence ended came when the line was
    // last seen growing, not when its silence was noticed.
    qint64 at = now;
    if (why != LineTransaction::Look::Count) {
        const qint64 grew = m_silence.lastGrowthNs();
        at = bytes.isEmpty()                            ? m_flight->lastBytesNs
             : grew > m_flight->writtenNs && grew < now ? grew
                                                        : now;
    }
    if (!bytes.isEmpty())
        m_flight->lastBytesNs = at;
    const auto pieces =
        m_flight->txn.take(bytes, std::chrono::nanoseconds(at - m_flight->writtenNs), why);
    const Reply *reply = m_flight->reply;
    for (const LineTransaction::Piece &piece : pieces) {
        if (piece.verdict.kind == VerdictKind::Echo)
            m_flight->echoed = true;
        publish(piece, at);
        if (!m_flight || m_flight->reply != reply)
            return; // a reader or listener began another request
    }
    if (m_flight->txn.end())
        return finish(false, false);
    m_port.setBytesOwed(m_flight->txn.owed());
    m_silence.start(m_flight->txn.owed(), m_flight->txn.held(), false);
}

void Transport::publish(const LineTransaction::Piece &piece, qint64 ns)
{
    Exchange rx = record(Exchange::Direction::Rx, piece.bytes, ns);
    rx.verdict = piece.verdict;
    rx.latencyMs = double(ns - m_flight->writtenNs) / 1e6;
    Reply *reply = m_flight->reply;
    // The request's reader first: the readings travel with the frame.
    if (piece.frame && m_flight->request.read)
        rx.readings = m_flight->request.read(m_flight->txn.request(), piece.bytes, piece.verdict);
    if (!m_flight || m_flight->reply != reply) {
        emit exchanged(rx); // its reader began another request, which cut this one short
        return;
    }
    // A late reply is the request's before, not this one's: it ends nothing and is not its
    // reply.
    const bool late = piece.verdict.kind == VerdictKind::Late && m_flight->previous;
    if (late)
        belongsTo(rx, *m_flight->previous);
    else if (piece.frame)
        m_flight->lastFrame = rx;
    emit exchanged(rx);
    if (piece.frame && !late && !rx.endsTransaction() && m_flight && m_flight->reply == reply)
        emit reply->framed(rx);
}

void Transport::cutShort(bool lost, bool aborted)
{
    if (!m_flight)
        return;
    if (!lost && !aborted) {
        const QByteArray bytes = m_port.takeReceived();
        const qint64 now = steadyNowNs();
        for (const auto &piece :
             m_flight->txn.take(bytes, std::chrono::nanoseconds(now - m_flight->writtenNs),
                                LineTransaction::Look::Deadline)) {
            const Reply *reply = m_flight->reply;
            publish(piece, now);
            if (!m_flight || m_flight->reply != reply)
                return;
        }
    }
    finish(true, lost, aborted);
}

void Transport::finish(bool cutShort, bool lost, bool aborted)
{
    m_deadline.stop();
    m_silence.stop();
    Flight flight = std::move(*m_flight);
    m_flight.reset();
    const qint64 now = steadyNowNs();

    TransactionResult result;
    result.request = flight.txn.request();
    result.cmdType = flight.request.cmdType;
    result.waitedMs = double(now - flight.writtenNs) / 1e6;
    result.writtenWallMs = flight.writtenWallMs;
    result.writtenUtcOffsetS = flight.writtenUtcOffsetS;
    result.cutShort = cutShort;
    result.lost = lost;
    result.tries = flight.reply->m_result.tries;
    result.outcome = flight.txn.end().value_or(TransactionResult::Outcome::NoReply);
    if (aborted && !flight.txn.end())
        result.outcome = TransactionResult::Outcome::Aborted;
    if (lost)
        result.reason = m_lostReason;
    // A gateway's own exception: the sensor behind it did not answer.
    const bool gatewayException = result.outcome == TransactionResult::Outcome::Exception &&
                                  flight.lastFrame && flight.lastFrame->verdict &&
                                  isGatewayException(flight.lastFrame->verdict->exceptionCode);
    if (gatewayException)
        result.outcome = TransactionResult::Outcome::NoReply;
    if (flight.lastFrame &&
        (result.outcome != TransactionResult::Outcome::NoReply || gatewayException))
        result.reply = *flight.lastFrame;
    // Stray bytes until the next request are this one's to read.
    if (flight.request.read)
        m_strayReader = flight.request.read;
    Reply &reply = *flight.reply;
    // Another try of a request the sensor did not answer, once this one has ended: first in
    // the line's queue. Only a wait that ran to its deadline is tried again.
    const bool retry = !cutShort && !lost && !aborted && !result.answered() &&
                       result.tries <= reply.m_allowance.retries && m_port.isOpen();
    if (!result.answered()) {
        // The request's mark: its wait is over, with no sound reply.
        // Only a wait that ran to its end is waited out: one cut short by the next request
        // (the window's polling) or given up leaves the line to whoever comes.
        m_unanswered = Unanswered{result.request, result.cmdType, flight.writtenNs,
                                  flight.reply->m_allowance.time, cutShort || aborted};
        Exchange mark = record(Exchange::Direction::Rx, QByteArray(), now);
        mark.cmdType = flight.request.cmdType;
        mark.request = result.request;
        mark.verdict = Verdict{VerdictKind::NoReply};
        mark.latencyMs = result.waitedMs;
        mark.retried = retry;
        emit exchanged(mark);
    }
    learnEcho(flight, result);
    // Idle: any byte is a stray burst to publish.
    if (m_port.isOpen())
        m_port.setBytesOwed(1);
    result.retried = retry;
    emit concluded(result);
    if (retry) {
        m_queued.push_front(Queued{&reply, std::move(flight.request)});
        startQueued();
        return;
    }
    reply.finish(result);
    startQueued();
}

void Transport::learnEcho(const Flight &flight, const TransactionResult &result)
{
    // Only a read tells: its reply never equals its request, so its echo is known by content.
    if (m_adapterEcho != LineSetting::Auto || replyShape(result.request) == ReplyShape::WriteEcho)
        return;
    if (flight.echoed)
        m_echoLearned = true;
    else if (result.sound() && !m_echoLearned)
        m_echoLearned = false;
}

void Transport::belongsTo(Exchange &late, const Unanswered &unanswered) const
{
    late.request = unanswered.request;
    late.cmdType = unanswered.cmdType;
    late.latencyMs = double(late.steadyNs - unanswered.writtenNs) / 1e6;
}

void Transport::publishStray()
{
    const QByteArray bytes = m_port.takeReceived();
    m_port.discardInput();
    if (bytes.isEmpty())
        return;
    // The line is to stay silent that long after the last bytes.
    if (m_settle.isActive())
        m_settle.start();
    Exchange rx = record(Exchange::Direction::Rx, bytes, steadyNowNs());
    rx.verdict = Verdict{VerdictKind::Unexpected};
    // The sound reply to the request whose wait ended: it came after that wait.
    if (m_unanswered && judgeReply(m_unanswered->request, bytes).sound()) {
        rx.verdict = Verdict{VerdictKind::Late};
        belongsTo(rx, *std::exchange(m_unanswered, std::nullopt));
    }
    const Verdict verdict = *rx.verdict;
    if (m_strayReader)
        m_strayReader(m_lastRequest, bytes, verdict);
    emit exchanged(rx);
}

void Transport::onRefused(const QByteArray &bytes, LinePort::Refusal why)
{
    // Kept in the stream with why; never a reply, so the transaction's wait goes on.
    Exchange rx = record(Exchange::Direction::Rx, bytes, steadyNowNs());
    switch (why) {
    case LinePort::Refusal::ProtocolId:
        rx.verdict = Verdict{VerdictKind::MbapProtocol};
        break;
    case LinePort::Refusal::Length:
        rx.verdict = Verdict{VerdictKind::MbapLength};
        break;
    case LinePort::Refusal::OtherTransaction:
        rx.verdict = Verdict{VerdictKind::OtherTransaction};
        break;
    }
    if (m_flight)
        rx.latencyMs = double(rx.steadyNs - m_flight->writtenNs) / 1e6;
    emit exchanged(rx);
}

void Transport::onLinkChanged(LinePort::Link link, const QString &reason)
{
    if (link == LinePort::Link::Lost)
        return; // the port closed: lost() comes next and is recorded with its reason
    Exchange e = record(Exchange::Direction::Link, QByteArray(), steadyNowNs());
    const bool up = link == LinePort::Link::Connected || link == LinePort::Link::Reconnected;
    if (up)
        m_echoLearned.reset(); // a new connection may reach another line
    e.verdict = Verdict{up ? VerdictKind::LinkUp : VerdictKind::LinkDown};
    if (!up)
        e.note = reason;
    emit exchanged(e);
}

void Transport::onLost(const QString &reason)
{
    // The history says why the line ended, before the requests it cut short.
    Exchange e = record(Exchange::Direction::Link, QByteArray(), steadyNowNs());
    e.verdict = Verdict{VerdictKind::DeviceLost};
    e.note = reason;
    emit exchanged(e);
    emit lineLost(reason);
    m_lostReason = reason;
    cutShort(true, false);
    // Those waiting for the line: it is gone.
    while (!m_queued.empty()) {
        Queued queued = std::move(m_queued.front());
        m_queued.pop_front();
        refuse(*queued.reply);
    }
}
