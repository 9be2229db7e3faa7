#pragma once

#include "features/headlessform.h"

#include <QList>
#include <QPair>

// The headless form, remembering which display slots a reply wrote and what it wrote:
// a slot keeps its old text when a reply does not reach it, so reading the slots back
// cannot tell a fresh value from a stale one.
class RecordingForm : public HeadlessForm {
public:
    void setText(const Control &c, const QString &text) override
    {
        if (c.name == QLatin1String("txtValue"))
            m_slotWrites.append({c.index, text});
        HeadlessForm::setText(c, text);
    }

    // (slot, text) in the order written since the last clear.
    const QList<QPair<int, QString>> &slotWrites() const { return m_slotWrites; }
    void clearSlotWrites() { m_slotWrites.clear(); }

private:
    QList<QPair<int, QString>> m_slotWrites;
};
