#pragma once

#include <QFile>
#include <QString>

// A text file written line by line and flushed after each line, so a crash or a pulled cable
// loses at most the line in progress and a reader sees lines as they come. A write that fails
// closes the file and keeps the reason; every line written before stays intact.
class LineFile {
public:
    LineFile() = default;
    LineFile(const LineFile &) = delete;
    LineFile &operator=(const LineFile &) = delete;

    // Opens (truncating) path, or standard output for "-". False with error() on failure.
    bool open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    void close();

    // Appends one line and its line end; false once a write has failed.
    bool writeLine(const QString &line);

    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    void fail(const QString &why);

    QFile m_file;
    QString m_path;
    QString m_error;
};
