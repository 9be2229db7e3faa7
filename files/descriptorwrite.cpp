#include "files/descriptorwrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<int> standardDescriptor(const QString &path)
{
    for (const int fd : {1, 2}) {
        const QString n = QString::number(fd);
        if (path == QStringLiteral("/dev/fd/") + n || path == QStringLiteral("/proc/self/fd/") + n)
            return fd;
    }
    if (path == QLatin1String("-") || path == QLatin1String("/dev/stdout"))
        return 1;
    if (path == QLatin1String("/dev/stderr"))
        return 2;
    return std::nullopt;
}

namespace {

// Where the next write to fd lands in a regular file; -1 for anything else.
off_t writeOffset(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_APPEND) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
}

} // namespace

WriteError writeWhole(int fd, const QByteArray &bytes, const QString &path)
{
    const off_t at = writeOffset(fd);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            errno = ENOSPC;
        const WriteError error = WriteError::ofErrno(WriteError::Kind::Write, path);
        // Cut what came of these bytes, when they are still the file's end.
        struct stat st {};
        if (done > 0 && at >= 0 && ::fstat(fd, &st) == 0 && st.st_size == at + done &&
            ::ftruncate(fd, at) == 0)
            ::lseek(fd, at, SEEK_SET);
        return error;
    }
    return {};
}

void holdStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as those below it are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}
