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
        for (qsizetype i = 0; i < f.entries.size(); ++i)
            f.entryTips << QString();
        m_fields.insert(spec.objectName, f);
    }
}

QString HeadlessForm::text(const Control &c) const
{
    const auto it = m_fields.constFind(c.objectName());
    return it == m_fields.cend() ? QString() : it->text;
}

void HeadlessForm::setText(const Control &c, const QString &text)
{
    Field &f = m_fields[c.objectName()];
    f.text = text;
    // Typing into a list is not choosing an entry.
    if (f.listIndex >= 0 && (f.listIndex >= f.entries.size() || f.entries[f.listIndex] != text))
        f.listIndex = -1;
}

void HeadlessForm::setTextColour(const Control &c, Rgb colour)
{
    const auto it = m_fields.find(c.objectName());
    if (it != m_fields.end())
        it->colour = colour;
}

Rgb HeadlessForm::textColour(const Control &c) const
{
    const auto it = m_fields.constFind(c.objectName());
    return it == m_fields.cend() ? rgb(0, 0, 0) : it->colour;
}

void HeadlessForm::showMessage(const Message &m)
{
    m_messages.append(m);
    if (m_observer)
        m_observer(m);
    ++m_openBoxes;
    if (m_answerer)
        m_answerer(m);
    --m_openBoxes;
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
    const auto it = m_fields.constFind(c.objectName());
    return it == m_fields.cend() ? -1 : it->listIndex;
}

int HeadlessForm::listCount(const Control &c) const
{
    const auto it = m_fields.constFind(c.objectName());
    return it == m_fields.cend() ? 0 : int(it->entries.size());
}

QString HeadlessForm::listEntry(const Control &c, int i) const
{
    const auto it = m_fields.constFind(c.objectName());
    if (it == m_fields.cend() || i < 0 || i >= it->entries.size())
        return {};
    return it->entries[i];
}

void HeadlessForm::selectEntry(const Control &c, int i)
{
    const auto it = m_fields.find(c.objectName());
    if (it == m_fields.end() || i < -1 || i >= it->entries.size())
        return;
    it->listIndex = i;
    if (i >= 0)
        it->text = it->entries[i];
}

void HeadlessForm::setToolTip(const Control &c, const QString &tip)
{
    m_fields[c.objectName()].toolTip = tip;
}

QString HeadlessForm::toolTip(const Control &c) const
{
    const auto it = m_fields.constFind(c.objectName());
    return it == m_fields.cend() ? QString() : it->toolTip;
}

void HeadlessForm::setEntryToolTip(const Control &c, int i, const QString &tip)
{
    const auto it = m_fields.find(c.objectName());
    if (it != m_fields.end() && i >= 0 && i < it->entryTips.size())
        it->entryTips[i] = tip;
}
