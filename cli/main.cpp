#include "cli/arguments.h"
#include "cli/output.h"
#include "cli/session.h"
#include "translations/language.h"

#include "buildinfo.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // No GUI: the tool starts in a few milliseconds and runs where there is no display.
    QCoreApplication app(argc, argv);
    // Its own notes in the locale's language (English, its own, under C or POSIX); the hints
    // stay English.
    InterfaceLanguage::apply(InterfaceLanguage::ofLocale(QLocale::system(), Language::English));
    QList<QByteArray> bytes;
    for (int i = 1; i < argc; ++i)
        bytes << QByteArray(argv[i]);
    if (const QString error = checkEncoding(bytes); !error.isEmpty()) {
        std::fprintf(stderr, "phcal-cli: %s\n", qUtf8Printable(error));
        return ExitCode::Usage;
    }
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    const ParseResult parsed = parseArguments(args);
    if (!parsed.arguments) {
        std::fprintf(stderr, "phcal-cli: %s\n", qUtf8Printable(parsed.error));
        return ExitCode::Usage;
    }
    if (parsed.arguments->help)
        return reported(writeOut(helpText().toUtf8()));
    if (parsed.arguments->version)
        return reported(writeOut("phcal-cli " PHCAL_VERSION "\n"));
    Session session(*parsed.arguments);
    return session.run();
}
