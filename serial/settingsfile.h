#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct CommSettings {
    qint16 CommNum = 0;
    qint16 CommRate = 0;
};

// Result of a read: the values read so far, and whether the whole line parsed.
struct CommSettingsRead {
    CommSettings values;
    bool ok = false;
    QString error; // what failed, in English, when !ok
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
    // Returns an English text of what failed, or empty on success.
    QString write(const CommSettings &settings) const;

    // Parses the text of the file (also used by the fuzzer).
    static CommSettingsRead parse(const QByteArray &content);
    static QByteArray format(const CommSettings &settings);

private:
    QString m_path;
    QString m_fallbackReadPath;
};
