#pragma once

#include "translations/language.h"

#include <optional>

class WindowMenu;

// The window's language: --lang for this run, else the one last chosen in 帮助 → 语言, else the
// locale's.
Language startLanguage(std::optional<Language> fromCommandLine);

// 帮助 → 语言: its entries show which language is applied; choosing one applies it at once (every
// open window translates itself again) and remembers it for the next start.
void connectLanguageChoice(WindowMenu &menu);
