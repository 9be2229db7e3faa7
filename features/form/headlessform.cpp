/*
 * Keeps the window's controls as plain records in a hash keyed by object name, filled from
 * FormLayout on construction. Getters and setters look their record up through field(); for an
 * unknown name it gives null, so a getter returns a neutral value and a setter does nothing.
 * Message boxes are recorded and passed to two optional callbacks before showMessage() returns.
 */
#include "features/form/headlessform.h"

#include "features/form/formlayout.h"

HeadlessForm::HeadlessForm()
{
    for (const ControlSpec &spec : FormLayout::controls()) {
        Field f;
        f.text = spec.text;
        f.colour = spec.colour;
        f.toolTip = spec.toolTip;
        f.entries = spec.entries;
        // entryTips must be as long as entries: setEntryToolTip() checks its index against
        // entryTips, so without these empty strings it would drop the tip.
        for (qsizetype i = 0; i < f.entries.size(); ++i)
            f.entryTips << QString();
        m_fields.insert(spec.objectName, f);
    }
}

const HeadlessForm::Field *HeadlessForm::field(const Control &c) const
{
    const auto it = m_fields.constFind(c.objectName());
    if (it != m_fields.cend())
        return &*it;
    // A name the window does not have is a mistake of the caller's, never a new control: the
    // Qt window would do nothing with it. Fatal where QT_FATAL_CRITICALS is set, as in the tests.
    qCritical("HeadlessForm: the window has no control named \"%s\"", qPrintable(c.objectName()));
    return nullptr;
}

HeadlessForm::Field *HeadlessForm::field(const Control &c)
{
    // One lookup serves both overloads, so the critical message is raised in one place. The cast
    // is allowed because this overload runs on a non-const object.
    return const_cast<Field *>(std::as_const(*this).field(c));
}

QString HeadlessForm::text(const Control &c) const
{
    const Field *f = field(c);
    return f ? f->text : QString();
}

void HeadlessForm::setText(const Control &c, const QString &text)
{
    Field *f = field(c);
    if (!f)
        return;
    // An index survives only if its entry equals the new text: with "9600" chosen, setting "9600"
    // keeps it and "960" gives -1.
    f->text = text;
    // Typing into a list is not choosing an entry.
    if (f->listIndex >= 0 &&
        (f->listIndex >= f->entries.size() || f->entries[f->listIndex] != text))
        f->listIndex = -1;
}

void HeadlessForm::setTextColour(const Control &c, Rgb colour)
{
    if (Field *f = field(c))
        f->colour = colour;
}

Rgb HeadlessForm::textColour(const Control &c) const
{
    const Field *f = field(c);
    return f ? f->colour : rgb(0, 0, 0);
}

void HeadlessForm::showMessage(const Message &m)
{
    // Recorded first, so a callback that reads messages() already finds this box; the observer has
    // run before the answerer can deliver events that open further boxes.
    m_messages.append(m);
    if (m_observer)
        m_observer(m);
    if (m_answerer)
        m_answerer(m);
}

QStringList HeadlessForm::takeMessages()
{
    QStringList texts;
    for (const Message &m : std::as_const(m_messages))
        texts << m.text;
    m_messages.clear();
    return texts;
}

int HeadlessForm::listIndex(const Control &c) const
{
    const Field *f = field(c);
    return f ? f->listIndex : -1;
}

int HeadlessForm::listCount(const Control &c) const
{
    const Field *f = field(c);
    return f ? int(f->entries.size()) : 0;
}

QString HeadlessForm::listEntry(const Control &c, int i) const
{
    const Field *f = field(c);
    if (!f || i < 0 || i >= f->entries.size())
        return {};
    return f->entries[i];
}

void HeadlessForm::selectEntry(const Control &c, int i)
{
    Field *f = field(c);
    // -1 is accepted and clears the choice but leaves the text; with three entries, -1 to 2 pass
    // and the rest is ignored.
    if (!f || i < -1 || i >= f->entries.size())
        return;
    f->listIndex = i;
    if (i >= 0)
        f->text = f->entries[i];
}

void HeadlessForm::setToolTip(const Control &c, const QString &tip)
{
    if (Field *f = field(c))
        f->toolTip = tip;
}

QString HeadlessForm::toolTip(const Control &c) const
{
    const Field *f = field(c);
    return f ? f->toolTip : QString();
}

void HeadlessForm::setEntryToolTip(const Control &c, int i, const QString &tip)
{
    Field *f = field(c);
    if (f && i >= 0 && i < f->entryTips.size())
        f->entryTips[i] = tip;
}
