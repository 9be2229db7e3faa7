/*
 * Runs queued button clicks and plain actions in order, with at most one request under way. send()
 * and whenIdle() only queue and schedule; process() runs later from the event loop, clicks the
 * button and catches the Reply that the cycle announces during the click. When that reply
 * finishes, onFinished() translates its outcome and complete() hands it to the caller, then
 * schedules the next pass. m_inFlight holds the queue back from the click until complete().
 */
#include "features/form/windowrequest.h"

#include "features/form/controller.h"
#include "modbus/verdict.h"

#include <QCoreApplication>

WindowRequest::WindowRequest(Controller &controller, std::chrono::milliseconds allowance,
                             QObject *parent)
    : QObject(parent), m_controller(controller), m_allowance(allowance)
{
    // The reply of the button this clicks; another's click is not this one's.
    connect(&controller.cycle(), &RequestCycle::sent, this, [this](Reply *reply) {
        // This relies on sent() being emitted inside click(), since process() raises m_clicking
        // only around that call.
        if (m_clicking)
            m_reply = reply;
    });
}

void WindowRequest::send(const Control &button, Done done)
{
    m_queue.push_back({button, std::move(done), {}});
    schedule();
}

void WindowRequest::whenIdle(std::function<void()> action)
{
    // The button is a blank filler; process() recognises a plain action by its action being set.
    m_queue.push_back({Control(QString()), {}, std::move(action)});
    schedule();
}

void WindowRequest::clearQueue()
{
    // The done callbacks of dropped requests are not called.
    m_queue.clear();
}

void WindowRequest::schedule()
{
    // Always from the event loop: a caller's own state is settled before anything runs.
    if (m_scheduled || m_inFlight)
        return;
    // Several sends in one turn of the event loop thus share one process() call; while a request
    // is under way, complete() does the scheduling.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &WindowRequest::process, Qt::QueuedConnection);
}

void WindowRequest::process()
{
    m_scheduled = false;
    while (!m_inFlight && !m_queue.empty()) {
        // Taken off the queue before it runs, because an action or callback may itself queue more
        // or clear the queue.
        Item item = std::move(m_queue.front());
        m_queue.pop_front();
        if (item.action) {
            item.action();
            continue;
        }
        m_done = std::move(item.done);
        // Set before the click, so that a request queued while it runs waits its turn.
        m_inFlight = true;
        if (!m_controller.transport().port().isOpen()) {
            // The window's reads would stop with a message box on every try.
            complete(Result::PortClosed, Exchange());
            continue;
        }
        m_reply = nullptr;
        m_clicking = true;
        // The click's request waits as long as this feature allows.
        m_controller.click(item.button, Allowance{m_allowance, 0});
        m_clicking = false;
        if (!m_reply) {
            complete(Result::NotSent, Exchange());
            continue;
        }
        connect(m_reply, &Reply::finished, this, &WindowRequest::onFinished);
        // Finished already (the port refused it): its finished() is on its way.
    }
}

void WindowRequest::onFinished()
{
    // Ignores a finished() from any reply but the current one.
    if (!m_inFlight || !m_reply || sender() != m_reply)
        return;
    const TransactionResult result = m_reply->result();
    m_reply = nullptr;
    switch (result.outcome) {
    case TransactionResult::Outcome::Sound:
        return complete(Result::Sound, result.reply);
    case TransactionResult::Outcome::Exception:
        return complete(Result::Exception, result.reply);
    case TransactionResult::Outcome::Unsound:
        return complete(Result::BadReply, result.reply);
    case TransactionResult::Outcome::NotWritten: {
        // Nothing went out, so the caller gets the request and the port's reason without reply
        // bytes.
        Exchange refused;
        refused.request = result.request;
        refused.note = result.reason;
        return complete(Result::NotWritten, refused);
    }
    case TransactionResult::Outcome::Aborted:
        return complete(Result::Aborted, result.reply);
    case TransactionResult::Outcome::NoReply:
        break;
    }
    complete(Result::NoReply, result.reply);
}

void WindowRequest::complete(Result result, const Exchange &reply)
{
    m_inFlight = false;
    // The state is reset before the callback runs, so the callback can call send() and its new
    // request's done is not overwritten or lost.
    Done done = std::move(m_done);
    m_done = {};
    const Exchange kept = reply;
    if (done)
        done(result, kept);
    schedule();
}

// The words of a request's result, in the locale's language.
class RequestResultText {
    // Gives the free function below a tr() with a translation context of its own.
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
    case WindowRequest::Result::NotWritten:
        return RequestResultText::tr("the port refused the request, nothing sent");
    case WindowRequest::Result::Aborted:
        return RequestResultText::tr("given up before the sensor answered");
    case WindowRequest::Result::NoReply:
        return RequestResultText::tr("no reply from the sensor");
    case WindowRequest::Result::BadReply:
        return RequestResultText::tr("a faulty reply");
    case WindowRequest::Result::Exception:
        return RequestResultText::tr("the sensor answered with an exception");
    }
    // Reached only by a value outside the enumeration; every listed result returns above.
    return {};
}
