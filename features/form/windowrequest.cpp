#include "features/form/windowrequest.h"

#include "features/form/controller.h"
#include "modbus/verdict.h"

#include <QCoreApplication>

WindowRequest::WindowRequest(Controller &controller, std::chrono::milliseconds allowance,
                             QObject *parent)
    : QObject(parent), m_controller(controller), m_allowance(allowance)
{
    Transport &transport = controller.transport();
    connect(&transport, &Transport::requestWritten, this, [this](const SendBuf &frame) {
        if (m_clicking) {
            m_frame = frame;
            m_sent = true;
        }
    });
    connect(&transport, &Transport::ended, this, &WindowRequest::onEnded);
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
        if (!m_controller.transport().port().isOpen()) {
            // The window's reads would stop with a message box on every try.
            complete(Result::PortClosed, Exchange());
            continue;
        }
        m_sent = false;
        m_clicking = true;
        // The click's transaction waits as long as this feature allows.
        Transport &transport = m_controller.transport();
        const auto windowAllowance = transport.allowance();
        transport.setAllowance(m_allowance);
        m_controller.click(item.button);
        transport.setAllowance(windowAllowance);
        m_clicking = false;
        if (!m_sent)
            complete(Result::NotSent, Exchange());
    }
}

void WindowRequest::onEnded(const TransactionResult &result)
{
    if (!m_inFlight || !m_sent || result.request != m_frame)
        return;
    switch (result.outcome) {
    case TransactionResult::Outcome::Sound:
        return complete(Result::Sound, result.reply);
    case TransactionResult::Outcome::Exception:
        return complete(Result::Exception, result.reply);
    case TransactionResult::Outcome::Unsound:
        return complete(Result::BadReply, result.reply);
    case TransactionResult::Outcome::NoReply:
        break;
    }
    complete(Result::NoReply, result.reply);
}

void WindowRequest::complete(Result result, const Exchange &reply)
{
    m_inFlight = false;
    m_sent = false;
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
