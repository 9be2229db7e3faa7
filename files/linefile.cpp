#include "files/linefile.h"

#include "files/descriptorwrite.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

// Why a file is not taken as a log, in the locale's language.
class LineFileText {
    Q_DECLARE_TR_FUNCTIONS(LineFileText)
};

// The length of a file's whole lines: up to and including its last line end.
qint64 wholeLines(QFile &file)
{
    const qint64 size = file.size();
    constexpr qint64 kChunk = 4096;
    for (qint64 end = size; end > 0; end -= kChunk) {
        const qint64 from = qMax<qint64>(0, end - kChunk);
        if (!file.seek(from))
            return -1;
        const QByteArray chunk = file.read(end - from);
        const qsizetype at = chunk.lastIndexOf('\n');
        if (at >= 0)
            return from + at + 1;
    }
    return 0;
}

} // namespace

WriteError LineFile::open(const QString &path, const QString &header,
                          const QStringList &earlierHeaders)
{
    close();
    m_path = path;
    m_header = header;
    m_size = 0;
    // Standard output or error by its descriptor, never opened again by name (that would
    // truncate the file the shell gave it): each line is one write(2), never held in a buffer
    // of the C library until it fills.
    m_regular = false;
    m_descriptor = standardDescriptor(path).value_or(-1);
    if (m_descriptor >= 0) {
        if (!m_file.open(m_descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {WriteError::Kind::Open, path, m_file.errorString()};
        return writeLine(header);
    }
    m_file.setFileName(path);
    // A device or a pipe takes lines as they come: nothing to read back or cut.
    m_regular = !QFileInfo::exists(path) || QFileInfo(path).isFile();
    if (!m_regular) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return {WriteError::Kind::Open, path, m_file.errorString()};
        return writeLine(header);
    }
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return {WriteError::Kind::Open, path, m_file.errorString()};
    // Ours when it begins with the header, or with the start of it (a crash while it was
    // written); any other file is not touched.
    const QByteArray want = header.toUtf8() + '\n';
    const QByteArray first = m_file.readLine(want.size() + 1);
    // A log begun by an earlier version goes on in its own columns.
    for (const QString &earlier : earlierHeaders)
        if (first == earlier.toUtf8() + '\n')
            m_header = earlier;
    if (m_header == header && first != want && (first.endsWith('\n') || !want.startsWith(first))) {
        m_file.close();
        return {WriteError::Kind::OtherContent, path,
                LineFileText::tr("its first line is not the header %1").arg(header)};
    }
    // What a crash cut short is no row: the log goes on after the last whole line.
    m_size = wholeLines(m_file);
    if (m_size < 0 || !m_file.resize(m_size) || !m_file.seek(m_size))
        return fail({WriteError::Kind::Open, path, m_file.errorString()});
    return m_size == 0 ? writeLine(header) : WriteError{};
}

WriteError LineFile::close()
{
    if (!m_file.isOpen())
        return {};
    m_file.unsetError();
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return {WriteError::Kind::Close, m_path, m_file.errorString()};
    return {};
}

WriteError LineFile::fail(WriteError error)
{
    m_file.close();
    return error;
}

WriteError LineFile::writeLine(const QString &line)
{
    if (!m_file.isOpen())
        return {WriteError::Kind::Write, m_path, QStringLiteral("the file is closed")};
    const QByteArray bytes = line.toUtf8() + '\n';
    if (m_descriptor >= 0) {
        // Whole or not there, on a full disk too.
        if (const WriteError e = writeWhole(m_descriptor, bytes, m_path); !e.ok())
            return fail(e);
        return {};
    }
    errno = 0;
    if (m_file.write(bytes) != bytes.size()) {
        const WriteError e =
            WriteError::ofErrno(WriteError::Kind::Write, m_path, m_file.errorString());
        // A row cut short goes: the file ends with the last whole one.
        if (m_regular)
            m_file.resize(m_size);
        return fail(e);
    }
    m_size += bytes.size();
    return {};
}
