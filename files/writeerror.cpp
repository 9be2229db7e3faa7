/*
 * Turns a WriteError into one translated sentence, and makes one from errno.
 */
#include "files/writeerror.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

// A writer's trouble, said in the locale's language.
class WriteErrorText {
    // Its name is the translation context, so renaming the class loses existing translations.
    Q_DECLARE_TR_FUNCTIONS(WriteErrorText)
};

QString WriteError::describe() const
{
    const QString file = path == QLatin1String("-") ? WriteErrorText::tr("standard output") : path;
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Open:
    case Kind::Write:
        return WriteErrorText::tr("cannot write %1: %2").arg(file, reason);
    case Kind::Close:
        return WriteErrorText::tr("cannot finish writing %1: %2").arg(file, reason);
    case Kind::OtherContent:
        return WriteErrorText::tr("%1 is left as it is: %2; give another file").arg(file, reason);
    }
    return {};
}

WriteError WriteError::ofErrno(Kind kind, const QString &path, const QString &fallback)
{
    // Read before any string is built, since later calls may change errno. Zero selects the
    // fallback, so a caller relying on that clears errno beforehand.
    const int e = errno;
    return {kind, path, e != 0 ? QString::fromLocal8Bit(std::strerror(e)) : fallback};
}
