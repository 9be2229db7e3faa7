#pragma once

#include "cli/arguments.h"
#include "features/form/windowfields.h"

#include <QString>

// What a message box of the window means for a script: one English line saying what to
// change, and the exit status the tool ends with. Both map the box by which of the window's
// texts it shows, never by its words. Pure functions, no output.
QString scriptHint(Command command, const Message &message);
int exitCodeForMessage(const Message &message);
