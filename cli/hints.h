#pragma once

#include "cli/arguments.h"

#include <QString>

// What a message box of the window means for a script: one English line saying what to
// change, and the exit status the tool ends with. Pure functions, no output.
QString scriptHint(Command command, const QString &message);
int exitCodeForMessage(const QString &message);
