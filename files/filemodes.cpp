#include "files/filemodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileModes {

void keepOthersFromWriting()
{
    const mode_t was = ::umask(022);
    ::umask(was | 022);
}

bool makeOwnFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makeOwnFolder(parent))
        return false;
    // mkdir's mode is cut by the umask, never widened: 0700 is at most 0700. Another program
    // making it meanwhile is as good.
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(clean).isDir();
}

bool makeOwnFile(const QString &path)
{
    // Only ever made, never opened: one that is there (whatever its kind) is left alone.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
}

bool keepOwn(int descriptor)
{
    return descriptor >= 0 && ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0;
}

} // namespace FileModes
