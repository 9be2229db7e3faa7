#include "features/form/windowrequest.h"

#include "features/form/controller.h"
#include "modbus/verdict.h"

#include <QCoreApplication>

WindowRequest::WindowRequest(Controller &controller, std::chrono::milliseconds timeout,
                             QObject *parent)
    : QObject(parent), m_controller(controller)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // A write whose echo came whole but whose CRC tail never showed still answered.
        complete(m_awaitingTail ? Result::Sound : Result::NoReply, m_reply);
    });
    connect(&controller.transport(), &Transport::exchanged, this, &WindowRequest::onExchanged);
}

void WindowRequest::send(const Control &button, Done done)
{
    m_queue.push_back({button, std::move(done), {}});
    schedule();
}

void WindowRequest::whenIdle(std::function<void()> action)
{
    m_queue.push_back({Control(QString()), {}, std::move(action)});
    schedule();
}

void WindowRequest::clearQueue()
{
    m_queue.clear();
}

void WindowRequest::schedule()
{
    // Always from the event loop: a caller's own state is settled before anything runs.
    if (m_scheduled || m_inFlight)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &WindowRequest::process, Qt::QueuedConnection);
}

void WindowRequest::process()
{
    m_scheduled = false;
    while (!m_inFlight && !m_queue.empty()) {
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        if (item.action) {
            item.action();
            continue;
        }
        m_done = std::move(item.done);
        m_inFlight = true;
        m_awaitingTail = false;
        m_reply = Exchange();
        if (!m_controller.MSComm1().portOpen()) {
            // The window's reads would stop with a message box on every try.
            complete(Result::PortClosed, m_reply);
            continue;
        }
        m_sent = false;
        m_clicking = true;
        m_controller.click(item.button);
        m_clicking = false;
        if (!m_sent) {
            complete(Result::NotSent, m_reply);
            continue;
        }
        m_timeout.start();
    }
}

void WindowRequest::onExchanged(const Exchange &e)
{
    if (e.isTx()) {
        if (m_clicking) {
            m_frame = e.request;
            m_sent = true;
        }
        return;
    }
    if (!m_inFlight || !m_sent || e.request != m_frame || !e.verdict)
        return;
    if (m_awaitingTail) {
        if (e.echoCrc)
            complete(Result::Sound, m_reply);
        return;
    }
    if (e.echoCrc || e.verdict->kind == VerdictKind::Unexpected)
        return;
    if (e.verdict->sound()) {
        // A write's echo is taken at 6 bytes; the next request waits for its last two, which
        // would otherwise arrive as the start of that request's reply.
        if (replyShape(m_frame) == ReplyShape::WriteEcho && e.bytes.size() < 8) {
            m_reply = e;
            m_awaitingTail = true;
            return;
        }
        complete(Result::Sound, e);
        return;
    }
    complete(e.verdict->kind == VerdictKind::Exception ? Result::Exception : Result::BadReply, e);
}

void WindowRequest::complete(Result result, const Exchange &reply)
{
    m_timeout.stop();
    m_inFlight = false;
    m_awaitingTail = false;
    Done done = std::move(m_done);
    m_done = {};
    const Exchange kept = reply;
    if (done)
        done(result, kept);
    schedule();
}

// The words of a request's result, in the locale's language.
class RequestResultText {
    Q_DECLARE_TR_FUNCTIONS(RequestResultText)
};

QString describe(WindowRequest::Result result)
{
    switch (result) {
    case WindowRequest::Result::Sound:
        return RequestResultText::tr("a sound reply");
    case WindowRequest::Result::PortClosed:
        return RequestResultText::tr("the port is not open");
    case WindowRequest::Result::NotSent:
        return RequestResultText::tr("the main window's link fields are wrong, nothing sent");
    case WindowRequest::Result::NoReply:
        return RequestResultText::tr("no reply from the sensor");
    case WindowRequest::Result::BadReply:
        return RequestResultText::tr("a faulty reply");
    case WindowRequest::Result::Exception:
        return RequestResultText::tr("the sensor answered with an exception");
    }
    return {};
}
