#include "files/wholefile.h"

#include "files/descriptorwrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

WriteError writeTo(QFileDevice &file, const QString &path, const QByteArray &bytes)
{
    errno = 0;
    if (file.write(bytes) != bytes.size())
        return WriteError::ofErrno(WriteError::Kind::Write, path, file.errorString());
    return {};
}

} // namespace

WriteError writeWholeFile(const QString &path, const QByteArray &bytes)
{
    // Standard output ("-") or error by its descriptor, never reopened (and truncated) by name.
    if (const std::optional<int> fd = standardDescriptor(path))
        return writeWhole(*fd, bytes, path);
    // Not through a file beside it: a device's folder takes no temporary file.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile()) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {WriteError::Kind::Open, path, device.errorString()};
        if (const WriteError e = writeTo(device, path, bytes); !e.ok())
            return e;
        device.unsetError();
        device.close();
        if (device.error() != QFileDevice::NoError)
            return {WriteError::Kind::Close, path, device.errorString()};
        return {};
    }
    QSaveFile file(path);
    // Unbuffered, so a full disk fails a write: an error met only when commit() flushes its
    // buffer is not reported by every Qt version.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {WriteError::Kind::Open, path, file.errorString()};
    if (const WriteError e = writeTo(file, path, bytes); !e.ok()) {
        file.cancelWriting();
        return e;
    }
    if (!file.commit())
        return {WriteError::Kind::Close, path, file.errorString()};
    return {};
}
