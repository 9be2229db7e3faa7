/*
 * Writes text lines to a file or standard output without buffering, keeping the first write
 * failure as the error text and closing the file on it.
 */
#include "features/stream/linefile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool LineFile::open(const QString &path)
{
    // Closed first, since QFile must not get a new name while open.
    close();
    m_path = path;
    m_error.clear();
    const bool ok =
        path == QLatin1String("-")
            ? m_file.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)
            : (m_file.setFileName(path),
               m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    if (!ok)
        m_error = m_file.errorString();
    return ok;
}

void LineFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}

void LineFile::fail(const QString &why)
{
    m_error = why;
    m_file.close();
}

bool LineFile::writeLine(const QString &line)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    // Unbuffered: each line reaches the kernel in one write, not when a buffer fills.
    errno = 0;
    if (m_file.write(bytes) != bytes.size()) {
        // errno was zeroed before the write, so a nonzero value belongs to it; otherwise QFile's
        // own text serves. A short write counts as failure too.
        fail(errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : m_file.errorString());
        return false;
    }
    return true;
}
