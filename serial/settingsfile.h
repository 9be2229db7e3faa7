#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct CommSettings {
    qint16 CommNum = 0;
    qint16 CommRate = 0;
};

// What went wrong with comm.set: the one error value of its reads and writes.
struct SettingsError {
    enum class Kind {
        None,
        CannotRead,  // the file cannot be opened
        NoPortField, // it ends before its port field
        NoRateField, // or before its rate field
        NotANumber,  // a field that is no number from -32768 to 32767
        NotAFile,    // a FIFO, a device or a socket in its place: never opened
        CannotWrite, // the new file cannot be made or written
        NotSaved,    // the new file cannot take the old one's place
    };
    Kind kind = Kind::None;
    QString path;   // the file, where it matters
    QString detail; // the system's words, the start of the field that is no number, or the
                    // kind of thing in the file's place

    bool ok() const { return kind == Kind::None; }
    // What failed, in the locale's language: "comm.set ends before its rate field".
    QString describe() const;
};

// Result of a read: the values read so far, and why the whole line did not parse.
struct CommSettingsRead {
    CommSettings values;
    SettingsError error{SettingsError::Kind::CannotRead, {}, {}}; // none read yet
    bool ok() const { return error.ok(); }
};

// The settings file comm.set: one line "port,rate" ended by CR LF, e.g. "4,19200".
// It lives beside the executable, or for an installed program in the user's configuration
// folder.
class SettingsFile {
public:
    static constexpr const char *kFileName = "comm.set";

    // The file of this program: beside the executable when a writable comm.set is there (the
    // build puts one), else <config>/phcal/comm.set, which until it exists reads the one
    // beside the executable or the default installed in <prefix>/share/phcal.
    static SettingsFile forApplication();
    static SettingsFile locate(const QString &programDir, const QString &configDir);
    explicit SettingsFile(const QString &path, const QString &fallbackReadPath = {})
        : m_path(path), m_fallbackReadPath(fallbackReadPath)
    {
    }

    QString path() const { return m_path; }
    QString fallbackReadPath() const { return m_fallbackReadPath; }

    CommSettingsRead read() const;
    // Written whole and atomically: the old file stays intact if anything fails.
    SettingsError write(const CommSettings &settings) const;

    // Parses the text of the file (also used by the fuzzer).
    static CommSettingsRead parse(const QByteArray &content);
    static QByteArray format(const CommSettings &settings);

private:
    QString m_path;
    QString m_fallbackReadPath;
};
