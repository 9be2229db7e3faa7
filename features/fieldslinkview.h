#pragma once

#include "features/windowfields.h"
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
    void showMessage(const QString &text) override { m_fields.messageBox(text); }

private:
    WindowFields &m_fields;
};
