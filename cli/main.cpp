#include "cli/arguments.h"
#include "cli/output.h"
#include "cli/session.h"
#include "files/descriptorwrite.h"
#include "files/filemodes.h"
#include "translations/language.h"

#include "buildinfo.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // A descriptor closed by the caller is held on /dev/null before anything opens its number.
    holdStandardDescriptors();
    FileModes::keepOthersFromWriting();
    // No GUI: the tool starts in a few milliseconds and runs where there is no display.
    QCoreApplication app(argc, argv);
    // Its own notes in the locale's language (English, its own, under C or POSIX); the hints
    // stay English.
    InterfaceLanguage::apply(InterfaceLanguage::ofLocale(QLocale::system(), Language::English));
    QList<QByteArray> bytes;
    for (int i = 1; i < argc; ++i)
        bytes << QByteArray(argv[i]);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // A line that cannot be parsed still says whether --json was asked for.
    const auto usageError = [&args](const QString &error) {
        note(error);
        emitFailure(jsonAsked(args), ExitCode::Usage);
        return ExitCode::Usage;
    };
    if (const QString error = checkEncoding(bytes); !error.isEmpty())
        return usageError(error);

    const ParseResult parsed = parseArguments(args);
    if (!parsed.arguments)
        return usageError(parsed.error);
    if (parsed.arguments->help)
        return reported(writeOut(helpText().toUtf8()));
    if (parsed.arguments->version)
        return reported(writeOut("phcal-cli " PHCAL_VERSION "\n"));
    Session session(*parsed.arguments);
    return session.run();
}
