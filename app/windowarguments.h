#pragma once

#include "serial/portnames.h"
#include "translations/language.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command line of the phcal window.

// What a line asks to be printed instead of the window.
enum class WindowAnswer { None, Help, Version };

// The first of --help, -h and --version on the line, if any. Read before QApplication, so
// both answer without a display.
WindowAnswer immediateAnswer(const QStringList &args);
// The text of --help: the options and the environment.
QString windowUsage();
// The line of --version: "phcal 0.1.0".
QString windowVersion();

// The rest is read after QApplication has taken Qt's own options.

// Takes every "--port COMn=PATH" and "--port=COMn=PATH" out of args into names. COMn is one
// of the window's list, COM1 to COM16, as phcal-cli's --port has it. Returns an error text
// for a mapping not of that form, or empty; a --port without "=" and every other argument
// stay in args for the caller.
QString takePortMappings(QStringList &args, PortNames &names);

// Takes every "--open NAME[,NAME]" and "--open=..." out of args into windows, in order: the
// windows of the menu bar to open at start (frmTraffic, frmTrend, ...). Returns an error text
// for a missing value, or empty; whether a name is a window is the menu's to say.
QString takeWindowsToOpen(QStringList &args, QStringList &windows);

// Takes "--lang zh|en" and "--lang=zh|en" out of args into language (the last one given wins).
// Returns an error text for another value or a missing one, or empty.
QString takeLanguage(QStringList &args, std::optional<Language> &language);
