#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>
#include <optional>

// The interface's language: Chinese, the reference every text is written in, or English.
enum class Language { Chinese, English };

namespace InterfaceLanguage {

// zh* gives Chinese, any other language English; the plain C and POSIX locales, with which a
// script asks a program for its untranslated messages, give the language its own texts are
// written in: Chinese for the window, English for the command-line tool and the simulator.
// The locale is the one of messages (LC_ALL, then LC_MESSAGES, then LANG), as
// QLocale::system() reads it.
Language ofLocale(const QLocale &locale = QLocale::system(), Language written = Language::Chinese);
// "zh" and "en", as --lang and the settings spell them.
std::optional<Language> fromCode(const QString &code);
QString code(Language language);

// Installs the language's translations, embedded in the program, on the application in place
// of those installed before, and for Chinese Qt's own (qtbase_zh_CN, where the machine has it);
// Qt then sends every widget a QEvent::LanguageChange. Needs a QCoreApplication. False if the
// program's could not be loaded: the texts then stay as written.
bool apply(Language language);
// The program's own translations into the language, for a text drawn in a language of its own
// (the certificate); none for Chinese, the reference, or when they cannot be loaded.
std::unique_ptr<QTranslator> translatorFor(Language language);
// The language applied last; Chinese before any.
Language current();
// Whether Qt's own words are translated now (Chinese, and Qt's translations found).
bool qtTranslated();

} // namespace InterfaceLanguage
