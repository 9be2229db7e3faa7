#pragma once

#include "features/form/control.h"
#include "modbus/exchange.h"
#include "modbus/reply.h"
#include "modbus/transactionresult.h"

#include <QPointer>

#include <QObject>

#include <chrono>
#include <deque>
#include <functional>

class Controller;

// The window's own request buttons, clicked one at a time on behalf of a feature: each click
// waits for the end of the transaction of the frame it sent before the next one goes out, so
// no reply is ever taken for another request's. A request without a sound reply within the
// allowance (beyond the line's time) has failed.
class WindowRequest : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Sound,      // answered; the reply is passed on
        PortClosed, // the port is closed: not clicked
        NotSent,    // the window's command refused its fields and sent nothing
        NotWritten, // the port refused the bytes: nothing went on the line
        Aborted,    // given up before it ended
        NoReply,    // nothing came in time
        BadReply,   // replies came, but corrupt or not the one awaited
        Exception,  // the sensor answered with a Modbus exception
    };
    // reply: the sound one, the exception or the last unsound frame; for NotWritten, no bytes
    // and the port's reason in its note.
    using Done = std::function<void(Result result, const Exchange &reply)>;

    // allowance: the sensor's time to answer each request, beyond the line's.
    WindowRequest(Controller &controller, std::chrono::milliseconds allowance,
                  QObject *parent = nullptr);

    // Clicks the button once the requests before it are done; done runs from the event loop.
    void send(const Control &button, Done done);
    // Runs action once every request queued before it is done.
    void whenIdle(std::function<void()> action);
    // Drops what is queued; the request on the line, if any, still runs to its end, so its
    // reply cannot land on a later one.
    void clearQueue();
    bool idle() const { return !m_inFlight && m_queue.empty(); }

private:
    struct Item {
        Control button{QString()};
        Done done;                    // a request
        std::function<void()> action; // or a plain action
    };
    void schedule();
    void process();
    void onFinished();
    void complete(Result result, const Exchange &reply);

    Controller &m_controller;
    std::chrono::milliseconds m_allowance;
    std::deque<Item> m_queue;
    bool m_inFlight = false;
    bool m_scheduled = false;
    bool m_clicking = false;
    QPointer<Reply> m_reply; // the reply of the click on its way
    Done m_done;
};

// What a request came to, in a few words for the operator, in the interface's language: the
// one text of the calibration window and the command-line tool.
QString describe(WindowRequest::Result result);
