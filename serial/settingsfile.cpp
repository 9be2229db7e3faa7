#include "serial/settingsfile.h"

#include "files/filemodes.h"
#include "text/fieldnumber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What went wrong with the file, said in the locale's language.
class SettingsFileText {
    Q_DECLARE_TR_FUNCTIONS(SettingsFileText)
};

namespace {

// What stands in the file's place when it is neither a regular file nor a folder (which no
// read or write waits on), in the locale's language; empty for those.
QString notAFile(mode_t mode)
{
    if (S_ISREG(mode) || S_ISDIR(mode))
        return {};
    if (S_ISFIFO(mode))
        return SettingsFileText::tr("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return SettingsFileText::tr("a device");
    if (S_ISSOCK(mode))
        return SettingsFileText::tr("a socket");
    return SettingsFileText::tr("no regular file");
}

// A FIFO or a device in the file's place would hold an open, a read or a write for ever (or
// touch a line): only a regular file is read or replaced. Empty when the path is one, or is
// not there.
QString notAFileAt(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return notAFile(st.st_mode);
}

} // namespace

SettingsFile SettingsFile::forApplication()
{
    return locate(QCoreApplication::applicationDirPath(),
                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

SettingsFile SettingsFile::locate(const QString &programDir, const QString &configDir)
{
    // A program that carries its own comm.set (the build tree, a copied folder) keeps it there.
    const QString beside = QDir(programDir).filePath(QLatin1String(kFileName));
    const QByteArray encoded = QFile::encodeName(beside);
    if (::access(encoded.constData(), W_OK) == 0)
        return SettingsFile(beside);
    // An installed program: the user's own copy, first read from the package's default.
    const QString installed = QDir::cleanPath(
        QDir(programDir).filePath(QStringLiteral("../share/phcal/") + QLatin1String(kFileName)));
    return SettingsFile(
        QDir(configDir).filePath(QStringLiteral("phcal/") + QLatin1String(kFileName)),
        QFileInfo::exists(beside) ? beside : installed);
}

CommSettingsRead SettingsFile::parse(const QByteArray &content)
{
    // Two numeric fields, separated by a comma or a line end, as the file has always been read.
    CommSettingsRead result;
    QList<QByteArray> fields;
    QByteArray current;
    bool inField = false;
    for (char c : content) {
        if (c == ',' || c == '\r' || c == '\n') {
            if (inField || c == ',')
                fields.append(current.trimmed());
            current.clear();
            inField = false;
            if (fields.size() == 2)
                break;
        } else {
            current.append(c);
            inField = true;
        }
    }
    if (fields.size() < 2 && inField)
        fields.append(current.trimmed());

    qint16 *targets[2] = {&result.values.CommNum, &result.values.CommRate};
    for (int i = 0; i < 2; ++i) {
        if (i >= fields.size()) {
            result.error.kind =
                i == 0 ? SettingsError::Kind::NoPortField : SettingsError::Kind::NoRateField;
            return result;
        }
        const auto v = fieldNumber(QString::fromLatin1(fields[i]));
        const double whole = v ? roundHalfEven(*v) : 0.0;
        if (!v || whole < -32768.0 || whole > 32767.0) {
            result.error = {
                SettingsError::Kind::NotANumber, {}, QString::fromLatin1(fields[i].left(40))};
            return result;
        }
        *targets[i] = qint16(whole);
    }
    result.error = {};
    return result;
}

QByteArray SettingsFile::format(const CommSettings &settings)
{
    return QByteArray::number(settings.CommNum) + ',' + QByteArray::number(settings.CommRate) +
           "\r\n";
}

CommSettingsRead SettingsFile::read() const
{
    QString path = m_path;
    if (!QFileInfo::exists(path) && !m_fallbackReadPath.isEmpty())
        path = m_fallbackReadPath;
    CommSettingsRead result;
    if (const QString kind = notAFileAt(path); !kind.isEmpty()) {
        result.error = {SettingsError::Kind::NotAFile, path, kind};
        return result;
    }
    // Without waiting, and looked at again once open: something put in its place meanwhile is
    // not read either.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = {SettingsError::Kind::CannotRead, path, qt_error_string(errno)};
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.error = {SettingsError::Kind::CannotRead, path, file.errorString()};
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error =
            S_ISDIR(st.st_mode)
                ? SettingsError{SettingsError::Kind::CannotRead, path, qt_error_string(EISDIR)}
                : SettingsError{SettingsError::Kind::NotAFile, path, notAFile(st.st_mode)};
        return result;
    }
    // The file is one short line; refuse to slurp something huge put in its place.
    return parse(file.read(4096));
}

SettingsError SettingsFile::write(const CommSettings &settings) const
{
    if (const QString kind = notAFileAt(m_path); !kind.isEmpty())
        return {SettingsError::Kind::NotAFile, m_path, kind};
    // The configuration folder is the program's own: made 0700, and a new comm.set 0600.
    FileModes::makeOwnFolder(QFileInfo(m_path).absolutePath());
    const bool made = !QFileInfo::exists(m_path);
    QSaveFile file(m_path);
    // Unbuffered, so a full disk fails this write: a write error met only when commit()
    // flushes its buffer is ignored (Qt 6.4), and an empty file replaces the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {SettingsError::Kind::CannotWrite, m_path, file.errorString()};
    // One that was there keeps its modes (QSaveFile carries them over).
    if (made)
        FileModes::keepOwn(file.handle());
    const QByteArray line = format(settings);
    if (file.write(line) != line.size()) {
        const QString why = qt_error_string(errno);
        file.cancelWriting();
        return {SettingsError::Kind::CannotWrite, m_path, why};
    }
    if (!file.commit())
        return {SettingsError::Kind::NotSaved, m_path, file.errorString()};
    return {};
}

QString SettingsError::describe() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::CannotRead:
        return SettingsFileText::tr("cannot read %1: %2").arg(path, detail);
    case Kind::NoPortField:
        return SettingsFileText::tr("comm.set ends before its port field");
    case Kind::NoRateField:
        return SettingsFileText::tr("comm.set ends before its rate field");
    case Kind::NotANumber:
        return SettingsFileText::tr("comm.set field \"%1\" is not a number from -32768 to 32767")
            .arg(detail);
    case Kind::NotAFile:
        return SettingsFileText::tr("%1 is %2, not a regular file; put a file there or remove it")
            .arg(path, detail);
    case Kind::CannotWrite:
        return SettingsFileText::tr("cannot write %1: %2").arg(path, detail);
    case Kind::NotSaved:
        return SettingsFileText::tr("cannot save %1: %2").arg(path, detail);
    }
    return {};
}
