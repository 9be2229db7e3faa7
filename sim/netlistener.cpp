/*
 * Answers Modbus clients over TCP from the same sensor model and faults as the serial line, inside
 * the line's own loop. addPollFds lists the listeners first and the connections after them, and
 * serve relies on that order and on the connection list being unchanged in between. Bytes read go
 * through frame assembly, RTU or MBAP by the listener's kind, then to the model, the faults and
 * send. send sleeps until the reply is due, so one delayed reply holds up the whole loop. A
 * connection that ends is just marked closed; serve closes its descriptor and erases it later.
 */
#include "sim/netlistener.h"

#include "sim/simtext.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint64 kNsPerMs = 1'000'000;
// A frame shorter than its function needs ends when nothing more comes for so long (the
// sensor's own 3.5 characters, and what the network may hold a segment back).
constexpr qint64 kShortFrameGapNs = 5 * kNsPerMs;
// Set in a reply's function code to mark a Modbus exception.
constexpr quint8 kExceptionFlag = 0x80;
constexpr quint8 kPathUnavailable = 0x0A;
constexpr quint8 kTargetFailed = 0x0B;

qint64 nowNs()
{
    // The monotonic clock, which sleepUntil also uses: a change of the system time moves no
    // deadline.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// False when asked to stop.
bool sleepUntil(qint64 ns)
{
    timespec t{};
    t.tv_sec = time_t(ns / 1'000'000'000);
    t.tv_nsec = long(ns % 1'000'000'000);
    for (;;) {
        // An absolute deadline: a retry after a signal does not lengthen the wait, and a time
        // already past returns at once. The error comes as the return value, not in errno.
        const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
        if (rc == 0)
            return !LineServer::stopRequested();
        if (rc != EINTR || LineServer::stopRequested())
            return false;
    }
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        // May take fewer bytes than asked, so the loop goes on with the rest. The sockets are
        // non-blocking: a full send buffer counts as failure instead of stalling the line.
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // a peer that does not read a few bytes is gone
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

NetListener::NetListener(SensorModel &model, Faults &faults) : m_model(model), m_faults(faults) {}

NetListener::~NetListener()
{
    for (const Listener &l : m_listeners)
        ::close(l.fd);
    for (const auto &c : m_connections)
        ::close(c->fd);
}

NetListener::Listening NetListener::listen(const PortDevice &where)
{
    sockaddr_storage addr{};
    socklen_t len = 0;
    const QByteArray host = where.host.toLatin1();
    auto *v4 = reinterpret_cast<sockaddr_in *>(&addr);
    auto *v6 = reinterpret_cast<sockaddr_in6 *>(&addr);
    bool everyInterface = false;
    // Numeric addresses only; no name is looked up. Both pointers view the same storage, and the
    // family that parses decides which one is filled in.
    if (inet_pton(AF_INET, host.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(where.port);
        len = sizeof *v4;
        everyInterface = v4->sin_addr.s_addr == htonl(INADDR_ANY);
    } else if (inet_pton(AF_INET6, host.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(where.port);
        len = sizeof *v6;
        everyInterface = IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr);
    } else {
        return {QString(), Sim::tr("%1 is no IP address of this machine").arg(where.host)};
    }
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        // Read before close, which may overwrite errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return {QString(), Sim::tr("cannot listen at %1: %2").arg(where.text(), why)};
    }
    m_listeners.push_back({fd, where.kind});
    PortDevice bound = where;
    // getsockname has replaced the requested port with the bound one, so port 0 is reported as the
    // port the system chose.
    bound.port = ntohs(addr.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    return {bound.text(), QString(), everyInterface};
}

void NetListener::addPollFds(std::vector<pollfd> &fds)
{
    for (const Listener &l : m_listeners)
        fds.push_back({l.fd, POLLIN, 0});
    for (const auto &c : m_connections)
        fds.push_back({c->fd, POLLIN, 0});
}

int NetListener::pollTimeoutMs() const
{
    qint64 soonest = -1;
    const qint64 now = nowNs();
    for (const auto &c : m_connections) {
        if (c->rx.isEmpty())
            continue;
        const qint64 left = std::max<qint64>(0, c->rxLastNs + kShortFrameGapNs - now);
        soonest = soonest < 0 ? left : std::min(soonest, left);
    }
    // Rounded up, so that poll does not wake just before the gap is over: 4.2 ms left gives 5.
    // Without a partial RTU frame waiting, -1 sets no limit.
    return soonest < 0 ? -1 : int((soonest + kNsPerMs - 1) / kNsPerMs);
}

void NetListener::serve(const pollfd *fds, qint64 turnaroundNs)
{
    const std::size_t listeners = m_listeners.size();
    // The connections as they were polled; those accepted now are polled from the next turn.
    const std::size_t polled = m_connections.size();
    // Connection i sits behind the listeners: with two listeners, connection 0 is fds[2]. Hang-ups
    // and errors are read too, since recv is what reveals the end.
    for (std::size_t i = 0; i < polled; ++i)
        if (fds[listeners + i].revents & (POLLIN | POLLHUP | POLLERR))
            readFrom(*m_connections[i], turnaroundNs);
    // Taken after the reads, which may have slept through replies. The check covers connections
    // without an event, because silence is what ends a short frame.
    const qint64 now = nowNs();
    for (const auto &c : m_connections)
        if (!c->closed && !c->rx.isEmpty() && now >= c->rxLastNs + kShortFrameGapNs)
            serveRtu(*c, true, turnaroundNs);
    // Erased after the loop above, as removing one earlier would shift the indexes that match fds.
    std::erase_if(m_connections, [](const std::unique_ptr<Connection> &c) {
        if (c->closed)
            ::close(c->fd);
        return c->closed;
    });
    for (std::size_t i = 0; i < listeners; ++i)
        if (fds[i].revents & POLLIN)
            accept(m_listeners[i]);
}

void NetListener::accept(const Listener &l)
{
    // Takes all waiting connections in one turn; the non-blocking listener ends the loop by
    // failing once none is left.
    for (;;) {
        const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Without this, TCP may hold a small reply back until earlier data is acknowledged, which
        // would spoil its timing.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->kind = l.kind;
        m_connections.push_back(std::move(c));
        ++m_accepted;
    }
}

void NetListener::readFrom(Connection &c, qint64 turnaroundNs)
{
    char buf[512];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            c.closed = true; // the peer went away
            return;
        }
        // Still read, so that poll does not keep reporting the same bytes and the peer's own close
        // is noticed.
        if (c.halfOpen)
            continue; // heard by TCP, answered by nobody
        const qint64 now = nowNs();
        if (c.kind == PortDevice::Kind::RtuOverTcp) {
            c.rx.append(buf, n);
            c.rxLastNs = now;
            serveRtu(c, false, turnaroundNs);
        } else {
            c.mbap.append(QByteArrayView(buf, n));
            // One read may bring several requests or part of one. They share one arrival time, so
            // a later reply may already be due and leave at once.
            while (const auto f = c.mbap.take()) {
                // A header that is not sound is not a request: a gateway drops it.
                if (f->fault == MbapFrame::Fault::None)
                    answerMbap(c, *f, now, turnaroundNs);
                if (c.closed || c.halfOpen)
                    return;
            }
        }
        if (c.closed)
            return;
    }
}

void NetListener::serveRtu(Connection &c, bool idle, qint64 turnaroundNs)
{
    while (!c.rx.isEmpty() && !c.closed && !c.halfOpen) {
        // With 11 bytes held and 8 needed, the first 8 are answered and the other 3 wait for more
        // bytes or for the gap.
        const int need = SensorModel::expectedLength(c.rx);
        QByteArray frame;
        if (c.rx.size() >= need) {
            frame = c.rx.left(need);
            c.rx.remove(0, need);
        } else if (idle) {
            frame = c.rx; // a pause after a short frame ends it
            c.rx.clear();
        } else {
            return;
        }
        // The time is taken anew for each frame, so requests sent together each get a full
        // turnaround after the previous reply.
        answerRtu(c, frame, nowNs(), turnaroundNs);
    }
}

void NetListener::answerRtu(Connection &c, const QByteArray &request, qint64 receivedNs,
                            qint64 turnaroundNs)
{
    ++m_requests;
    const QByteArray reply = m_model.reply(request);
    if (reply.isEmpty())
        return;
    const Faults::Outcome out = m_faults.apply(reply, Faults::Carrier::RtuOverTcp);
    if (out.bytes.isEmpty())
        return;
    // A turnaround of 2 ms and an extra delay of 50 ms put the reply 52 ms after receipt.
    send(c, out.bytes, out.kind, receivedNs + turnaroundNs + out.extraDelayMs * kNsPerMs);
}

void NetListener::answerMbap(Connection &c, const MbapFrame &request, qint64 receivedNs,
                             qint64 turnaroundNs)
{
    ++m_requests;
    // Also guards the read of pdu[0] below.
    if (request.unitId == 0 || request.pdu.isEmpty())
        return; // a broadcast has no answer
    const QByteArray reply = m_model.reply(request.rtuFrame());
    // Stays empty when the model is silent. Unlike RTU, where silence stays silence, the client
    // then gets the gateway's exception 0B.
    Faults::Outcome out;
    if (!reply.isEmpty())
        out = m_faults.apply(reply, Faults::Carrier::ModbusTcp);
    const quint8 function = quint8(request.pdu[0]);
    const auto gatewayException = [&](quint8 code) {
        QByteArray rtu;
        rtu.append(char(request.unitId));
        // Function 03 becomes 83.
        rtu.append(char(function | kExceptionFlag));
        rtu.append(char(code));
        return SensorModel::withCrc(rtu);
    };
    QByteArray rtu;
    // The gateway faults replace even a good reply. Otherwise the RTU frame must have at least 4
    // bytes, address, function and two of CRC, and a correct CRC.
    if (out.kind == Faults::Kind::Gateway0A)
        rtu = gatewayException(kPathUnavailable);
    else if (out.kind == Faults::Kind::Gateway0B || out.bytes.size() < 4 ||
             !SensorModel::crcOk(out.bytes))
        rtu = gatewayException(kTargetFailed); // nothing sound came from the sensor
    else
        rtu = out.bytes;
    QByteArray adu = Mbap::encode(request.transactionId, rtu);
    // Header faults go in after encoding: bytes 2 and 3 are the protocol identifier, 0 for Modbus,
    // and bytes 4 and 5 the length, which then promises one byte too many.
    if (out.kind == Faults::Kind::MbapProtocol)
        adu[3] = char(1);
    if (out.kind == Faults::Kind::MbapLength)
        adu[5] = char(quint8(adu[5]) + 1);
    send(c, adu, out.kind, receivedNs + turnaroundNs + out.extraDelayMs * kNsPerMs);
}

void NetListener::send(Connection &c, const QByteArray &bytes, std::optional<Faults::Kind> fault,
                       qint64 atNs)
{
    if (!sleepUntil(atNs))
        return;
    if (fault == Faults::Kind::HalfOpen) {
        c.halfOpen = true;
        return;
    }
    if (fault == Faults::Kind::Close) {
        // A part of the reply, then the end of the connection: half of its frame, behind the
        // whole MBAP header on Modbus TCP.
        const qsizetype header = c.kind == PortDevice::Kind::ModbusTcp ? Mbap::kHeaderLength : 0;
        // A 7-byte RTU reply is cut to 3 bytes, and at least one byte follows any header. The
        // result does not matter, as the connection ends either way.
        writeAll(c.fd, bytes.constData(),
                 header + std::max<qsizetype>(1, (bytes.size() - header) / 2));
        c.closed = true;
        return;
    }
    // Counts replies written whole; those withheld or cut short above are left out.
    if (writeAll(c.fd, bytes.constData(), bytes.size()))
        ++m_replies;
    else
        c.closed = true;
}

QString NetListener::statsText() const
{
    // Requests include those left unanswered, so they may exceed the replies.
    return QStringLiteral("connections %1 net-requests %2 net-replies %3")
        .arg(m_accepted)
        .arg(m_requests)
        .arg(m_replies);
}
