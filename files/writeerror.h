#pragma once

#include <QMetaType>
#include <QString>

// Why a file could not be written: the one error value of every writer of files and of
// standard output (the data log, the trace, the traffic history, the records' files, the
// certificate), with its one text.
struct WriteError {
    enum class Kind {
        None,
        Open,         // the file could not be made or opened for writing
        Write,        // a write failed: a full disk, a stick pulled out
        Close,        // the last of it could not be made safe (flushed, synced, renamed)
        OtherContent, // a file that exists and is not this kind of log: left as it is
    };
    Kind kind = Kind::None;
    QString path;   // "-": standard output
    QString reason; // the system's own words ("No space left on device")

    bool ok() const { return kind == Kind::None; }
    // What failed and why, in the interface's language: "cannot write log.csv: No space left
    // on device".
    QString describe() const;

    // The error the last system call left in errno; fallback when it left none.
    static WriteError ofErrno(Kind kind, const QString &path, const QString &fallback = {});
};
Q_DECLARE_METATYPE(WriteError)
