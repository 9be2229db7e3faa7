#include "serial/devicelock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Why a device cannot be opened, from the error of an open of our own: it sees exactly what
// QSerialPort's open saw (effective identity, security modules), where access() would not.
CommError openErrorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return CommError::DeviceMissing;
    case EACCES:
    case EPERM:
        return CommError::PermissionDenied;
    case EBUSY:
        return CommError::DeviceBusy;
    default:
        return CommError::Io;
    }
}
} // namespace

CommError DeviceLock::take(const QString &device)
{
    release();
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return openErrorOf(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return CommError::DeviceBusy;
    }
    m_fd = fd;
    return CommError::None;
}

void DeviceLock::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
