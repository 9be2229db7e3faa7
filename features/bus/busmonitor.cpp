/*
 * Turns the bytes heard on a port into frames, transactions and a running summary. Received bytes,
 * the idle timer and stop() each make the splitter yield frames, and take() handles them all. It
 * keeps sound requests by sequence number so that a reply's values can be read against its
 * request, then rearms the timer for the splitter's next due time.
 */
#include "features/bus/busmonitor.h"

#include <QDateTime>

BusMonitor::BusMonitor(QObject *parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    m_idle.setTimerType(Qt::PreciseTimer);
    connect(&m_port, &ListenPort::received, this, [this](const QByteArray &bytes, qint64 us) {
        if (m_splitter)
            take(m_splitter->feed(bytes, us));
    });
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_splitter)
            take(m_splitter->idle(ListenPort::nowUs()));
    });
    connect(&m_port, &ListenPort::lost, this, [this](const QString &reason) {
        stop();
        emit lost(reason);
    });
}

BusMonitor::~BusMonitor() = default;

ListenOpenError BusMonitor::start(const QString &device, qint32 baud)
{
    stop();
    const ListenOpenError e = m_port.open(device, baud);
    if (!e.ok())
        return e;
    m_splitter = std::make_unique<FrameSplitter>(FrameSplitter::Options{baud, m_port.holdBack()});
    m_summary = MonitorSummary();
    m_requests.clear();
    const QDateTime now = QDateTime::currentDateTime();
    m_wallStartMs = now.toMSecsSinceEpoch();
    m_utcOffsetS = now.offsetFromUtc();
    m_steadyStartUs = ListenPort::nowUs();
    return e;
}

void BusMonitor::stop()
{
    m_idle.stop();
    m_port.close();
    if (m_splitter) {
        // Runs before the reset because take() still needs the splitter to collect the ended
        // transactions.
        take(m_splitter->finish());
        m_splitter.reset();
    }
}

void BusMonitor::take(const QList<BusFrame> &frames)
{
    for (const BusFrame &f : frames) {
        HeardFrame h;
        h.frame = f;
        // Wall time is the start's plus steady time elapsed: a start at 1000 ms and a frame 2500
        // us later give 1002500 us.
        h.wallUs = m_wallStartMs * 1000 + (f.firstUs - m_steadyStartUs);
        h.utcOffsetS = m_utcOffsetS;
        // Only those a reply may answer: a sound request, not a broadcast.
        if ((f.role == FrameRole::Request || f.role == FrameRole::Unknown) && f.verdict.sound() &&
            f.address() != 0)
            m_requests.insert(f.seq, f.bytes);
        if (f.answers) {
            // An unsound reply gives no values, yet still uses up its request.
            if (f.verdict.sound())
                h.values = readValues(m_requests.value(*f.answers), f.bytes);
            m_requests.remove(*f.answers);
        }
        m_summary.take(f);
        emit heard(h);
    }
    if (m_splitter) {
        for (const BusTransaction &t : m_splitter->takeTransactions()) {
            // Also drops requests that ended unanswered, which would otherwise pile up.
            m_requests.remove(t.request.seq);
            m_summary.take(t);
            emit transactionEnded(t);
        }
        scheduleIdle();
    }
}

void BusMonitor::scheduleIdle()
{
    const std::optional<qint64> due = m_splitter->idleDueUs();
    if (!due) {
        m_idle.stop();
        return;
    }
    const qint64 left = *due - ListenPort::nowUs();
    // Rounded up so the timer is not set short: 1500 us left gives 2 ms. Overdue gives 0; beyond a
    // second, the timer fires early and take() rearms it.
    m_idle.start(int(std::clamp<qint64>((left + 999) / 1000, 0, 1000)));
}
