#pragma once

#include "files/writeerror.h"

#include <QFile>
#include <QString>
#include <QStringList>

// A log written line by line, each line reaching the kernel in one write as it comes, so a
// crash or a pulled cable loses at most the line in progress and a reader sees lines as they
// come. A write that fails closes the file with the reason; every line written before stays
// whole.
class LineFile {
public:
    LineFile() = default;
    LineFile(const LineFile &) = delete;
    LineFile &operator=(const LineFile &) = delete;

    // Opens path, or standard output for "-" (standard output or error by their own names
    // too, through the descriptor), for lines after header. A file that does not
    // exist or is empty is made and gets the header; one that begins with the header is
    // appended to, after its last whole line (a line cut short by a crash goes); any other is
    // refused and left as it is. Standard output, a device or a pipe gets the header.
    // A file that begins with one of the earlier headers is appended to in their columns:
    // header() says which it has.
    WriteError open(const QString &path, const QString &header,
                    const QStringList &earlierHeaders = {});
    // The header of the file open: the one given, or the earlier one it began with.
    QString header() const { return m_header; }
    bool isOpen() const { return m_file.isOpen(); }
    // Closes the file; an error the system reports only now is returned.
    WriteError close();

    // Appends one line and its line end. A write cut short leaves the file at its last whole
    // line.
    WriteError writeLine(const QString &line);

    QString path() const { return m_path; }

private:
    WriteError fail(WriteError error);

    QFile m_file;
    QString m_path;
    QString m_header;
    qint64 m_size = 0;      // the bytes of whole lines in the file
    bool m_regular = false; // a file on a disk, not standard output, a device or a pipe
    int m_descriptor = -1;  // standard output or error, written by its descriptor
};
