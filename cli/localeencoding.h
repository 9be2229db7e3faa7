#pragma once

#include <QByteArray>
#include <QString>

// Messages for a person (the notes, hints, questions and progress on stderr, plain results on a
// terminal) in the encoding of the locale (LC_CTYPE), GB18030 included; UTF-8 under C and
// POSIX, whose ASCII would lose the window's Chinese texts, and where the locale is UTF-8. What
// programs read (JSON, CSV, the trace, a record) stays UTF-8 whatever the locale.
QByteArray messageBytes(const QString &text);
