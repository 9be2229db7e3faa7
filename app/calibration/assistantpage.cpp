/*
 * Gives the assistant's pages their texts and small widget helpers. On a change of language the
 * stored text setters run again in the order they were added, and then refresh() redraws what
 * depends on the assistant.
 */
#include "app/calibration/assistantpage.h"

#include "app/named.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

AssistantPage::AssistantPage(CalibrationAssistant &assistant, QWidget *parent)
    : QWidget(parent), m_assistant(assistant)
{
}

void AssistantPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        for (const auto &apply : std::as_const(m_texts))
            apply();
        refresh();
    }
    QWidget::changeEvent(event);
}

// The setter is kept as long as the page, so whatever it captures must live that long.
void AssistantPage::translated(std::function<void()> apply)
{
    apply();
    m_texts.append(std::move(apply));
}

QLabel *AssistantPage::label(const QString &name, const QString &text)
{
    auto *l = named(new QLabel(text, this), name);
    l->setWordWrap(true);
    return l;
}

QPushButton *AssistantPage::button(const QString &name)
{
    return named(new QPushButton(this), name);
}

// The text is escaped, so a "<" in it shows as a character. Both values go in through one arg()
// call, so a "%1" within the text is not replaced.
QString AssistantPage::coloured(const QString &text, const char *rgb)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(QLatin1String(rgb), text.toHtmlEscaped());
}

QFont AssistantPage::enlarged(QFont font, double factor)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(true);
    return font;
}
