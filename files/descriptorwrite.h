#pragma once

#include "files/writeerror.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Writing to standard output or standard error by their descriptors, as results, logs and
// traces that go there do.

// The descriptor a path names: 1 for "-" and the names of standard output (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1), 2 for those of standard error; none for any other path. Opening
// such a name again would make a second, truncating description of the file the shell gave.
std::optional<int> standardDescriptor(const QString &path);

// Writes bytes to fd in as few write(2) calls as it takes, all or nothing that a reader keeps:
// when a write fails part way on a regular file (a full disk) and nothing else wrote after
// them, the bytes that got there are cut off again, so the file ends with its last whole line.
// path names the output in the error.
WriteError writeWhole(int fd, const QByteArray &bytes, const QString &path);

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no file the program
// opens later (a serial port, a log, the event loop's own) takes its number and gets the
// results or the notes written onto it. The first thing main() does, before anything opens.
void holdStandardDescriptors();
