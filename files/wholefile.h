#pragma once

#include "files/writeerror.h"

#include <QByteArray>
#include <QString>

// Writes bytes as the whole of the file at path. A file on a disk is replaced only once every
// byte is on it (written, synced, renamed into place), so a full disk leaves the old file, or
// none, never a part; a device or a pipe takes the bytes as they are written.
WriteError writeWholeFile(const QString &path, const QByteArray &bytes);
