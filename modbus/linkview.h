#pragma once

#include <QString>
#include <QtGlobal>

enum class Indicator { NotConnected, Yellow, Connected };

// What the transport shows of the link: the request echo, the reply dump, the event
// count, the indicator and its one message box. Implemented over the window's fields.
class LinkView {
public:
    virtual ~LinkView() = default;
    virtual void showIndicator(Indicator state) = 0;
    virtual void showRequestEcho(const QString &text) = 0; // txtCommand
    virtual void showReplyDump(const QString &text) = 0;   // txtState
    virtual void showEventCount(qint32 count) = 0;         // lblErrCounter
    virtual void showMessage(const QString &text) = 0;     // modal, one OK button
};
