#pragma once

#include "features/headlessform.h"

#include <QList>
#include <QPair>

// The headless form, remembering which display slots a reply wrote and what it wrote:
// a slot keeps its old text when a reply does not reach it, so reading the slots back
// cannot tell a fresh value from a stale one.
class RecordingForm : public HeadlessForm {
public:
    // (slot, text) in the order written.
    using SlotWrites = QList<QPair<int, QString>>;

    void setText(const Control &c, const QString &text) override
    {
        if (c.name == QLatin1String("txtValue"))
            m_slotWrites.append({c.index, text});
        HeadlessForm::setText(c, text);
    }

    // What was written since the last clear.
    const SlotWrites &slotWrites() const { return m_slotWrites; }
    void clearSlotWrites() { m_slotWrites.clear(); }

private:
    SlotWrites m_slotWrites;
};
