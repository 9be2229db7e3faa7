#pragma once

#include "modbus/indicator.h"
#include "modbus/verdict.h"

#include <QString>
#include <QtGlobal>

// What the transport shows of the link: the request echo, the reply dump, the event
// count, the indicator, and the one message the transport raises. Implemented over the
// window's fields.
class LinkView {
public:
    virtual ~LinkView() = default;
    virtual void showIndicator(Indicator state) = 0;
    virtual void showRequestEcho(const QString &text) = 0; // txtCommand
    virtual void showReplyDump(const QString &text) = 0;   // txtState
    virtual void showEventCount(qint32 count) = 0;         // lblErrCounter
    // What the last reply was, on txtState and the indicator (their tooltips).
    virtual void showVerdict(const Verdict &verdict) = 0;
    // The port would not take a request's bytes: nothing was sent, and why (the indicator's
    // tooltip).
    virtual void showRefused(const QString &reason) = 0;
    // The request found the port closed: the window's modal message, one OK button.
    virtual void showPortClosed() = 0;
};
