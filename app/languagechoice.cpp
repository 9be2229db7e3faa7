/*
 * Settles the language at start and ties the menu's two language entries to InterfaceLanguage.
 * Both halves share one settings key: what an entry stores is what startLanguage() reads at the
 * next start.
 */
#include "app/languagechoice.h"

#include "app/windowmenu.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>
#include <QWidget>

namespace {

const QString kLanguageKey = QStringLiteral("language");

} // namespace

Language startLanguage(std::optional<Language> fromCommandLine)
{
    if (fromCommandLine)
        return *fromCommandLine;
    // QSettings() finds its file by the organization and application names, so both must be set
    // before this runs. A stored code that fromCode() does not accept falls through to the locale.
    if (const auto chosen = InterfaceLanguage::fromCode(QSettings().value(kLanguageKey).toString()))
        return *chosen;
    return InterfaceLanguage::ofLocale();
}

void connectLanguageChoice(WindowMenu &menu)
{
    auto *group = new QActionGroup(&menu);
    group->setExclusive(true);
    const struct {
        const char *action;
        Language language;
    } entries[] = {{"actLangZh", Language::Chinese}, {"actLangEn", Language::English}};
    for (const auto &entry : entries) {
        QAction *a = menu.action(QString::fromLatin1(entry.action));
        if (!a)
            continue;
        const Language language = entry.language;
        a->setCheckable(true);
        a->setChecked(InterfaceLanguage::current() == language);
        a->setEnabled(true);
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, &menu, [language] {
            // Stored even when the language is already applied: choosing the ticked entry after a
            // start with --lang makes it lasting.
            QSettings().setValue(kLanguageKey, InterfaceLanguage::code(language));
            if (InterfaceLanguage::current() != language)
                InterfaceLanguage::apply(language);
        });
    }
}
