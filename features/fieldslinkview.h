/*
 * Forwards link events to the window: the indicator state goes to the fields object, request,
 * reply and event count become field texts, and a closed port raises a message box.
 */
#pragma once

#include "features/windowfields.h"
#include "features/windowtexts.h"
#include "modbus/linkview.h"

// The transport's view of the link, on the window's fields.
class FieldsLinkView : public LinkView {
public:
    explicit FieldsLinkView(WindowFields &fields) : m_fields(fields) {}

    void showIndicator(Indicator state) override { m_fields.showIndicator(state); }
    void showRequestEcho(const QString &text) override { m_fields.setText("txtCommand", text); }
    void showReplyDump(const QString &text) override { m_fields.setText("txtState", text); }
    void showEventCount(qint32 count) override
    {
        m_fields.setText("lblErrCounter", QString::number(count));
    }
    void showPortClosed() override { m_fields.messageBox(WindowTexts::kPortClosed()); }

private:
    // Held by reference, so the fields must outlive this view.
    WindowFields &m_fields;
};
