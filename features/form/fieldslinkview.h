#pragma once

#include "features/form/formlayout.h"
#include "features/form/verdicttext.h"
#include "features/form/windowfields.h"
#include "features/form/windowtexts.h"

#include "modbus/linkview.h"

#include <functional>

// The transport's view of the link, on the window's fields.
class FieldsLinkView : public LinkView {
public:
    explicit FieldsLinkView(WindowFields &fields) : m_fields(fields) {}

    void showIndicator(Indicator state) override { m_fields.showIndicator(state); }
    void showRequestEcho(const QString &text) override
    {
        m_fields.setText(Controls::txtCommand, text);
    }
    void showReplyDump(const QString &text) override { m_fields.setText(Controls::txtState, text); }
    void showEventCount(qint32 count) override
    {
        m_fields.setText(Controls::lblErrCounter, QString::number(count));
    }
    void showVerdict(const Verdict &verdict) override
    {
        // The same words as the last reply: nothing to change on every poll. Words, not the
        // verdict: after a change of language the next reply shows them in the new one.
        const QString words = verdictText(verdict);
        if (words == m_shown && healthLine() == m_shownHealth)
            return;
        showLinkState(words);
    }
    // The seed's words, and why the port is closed below them.
    void showPortClosed() override
    {
        m_fields.messageBox(WindowTexts::kPortClosed, {}, nullptr, false,
                            m_closedReason ? m_closedReason() : QString());
    }
    void setClosedReason(std::function<QString()> reason) { m_closedReason = std::move(reason); }
    // A line under the lamp's words: the health of the line, when there is one to tell.
    void setHealthLine(std::function<QString()> line) { m_healthLine = std::move(line); }
    // The health line again, now that the reply shown is counted.
    void refreshHealthLine()
    {
        if (!m_shown.isEmpty() && healthLine() != m_shownHealth)
            showLampTip(m_shown);
    }
    // The next reply's verdict is shown whatever the last one was.
    void forgetShown() { m_shown.clear(); }
    // What the link is now, on txtState and the indicator, when no reply says it: nothing came
    // in time, or the port went away (its reason).
    void showLinkState(const QString &words)
    {
        m_shown = words;
        m_fields.setToolTip(Controls::txtState, words);
        showLampTip(words);
    }
    void showRefused(const QString &reason) override
    {
        // What the lamp shows did not go: its tooltip says so, until the next reply's words.
        m_shown = WindowTexts::kVerdictNotWritten() + QStringLiteral(": ") + reason;
        showLampTip(m_shown);
    }

private:
    QString healthLine() const { return m_healthLine ? m_healthLine() : QString(); }
    void showLampTip(const QString &words)
    {
        m_shownHealth = healthLine();
        // The health line above the words of the last reply, which end the tip.
        QString tip = FormLayout::indicatorTip() + QLatin1Char('\n');
        if (!m_shownHealth.isEmpty())
            tip += m_shownHealth + QLatin1Char('\n');
        tip += words;
        for (const char *img :
             {Controls::imgNotConnected, Controls::ImgYellow, Controls::imgConnected})
            m_fields.setToolTip(img, tip);
    }

    WindowFields &m_fields;
    QString m_shown;
    std::function<QString()> m_closedReason;
    std::function<QString()> m_healthLine;
    QString m_shownHealth;
};
