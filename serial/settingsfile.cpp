#include "serial/settingsfile.h"

#include "text/fieldnumber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

// What went wrong with the file, said in the locale's language.
class SettingsFileText {
    Q_DECLARE_TR_FUNCTIONS(SettingsFileText)
};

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CommSettingsRead result;
        result.error = {SettingsError::Kind::CannotRead, path, file.errorString()};
        return result;
    }
    // The file is one short line; refuse to slurp something huge put in its place.
    return parse(file.read(4096));
}

SettingsError SettingsFile::write(const CommSettings &settings) const
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    // Unbuffered, so a full disk fails this write: a write error met only when commit()
    // flushes its buffer is ignored (Qt 6.4), and an empty file replaces the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {SettingsError::Kind::CannotWrite, m_path, file.errorString()};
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
    case Kind::CannotWrite:
        return SettingsFileText::tr("cannot write %1: %2").arg(path, detail);
    case Kind::NotSaved:
        return SettingsFileText::tr("cannot save %1: %2").arg(path, detail);
    }
    return {};
}
