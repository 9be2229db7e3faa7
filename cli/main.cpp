#include "cli/arguments.h"
#include "cli/session.h"
#include "translations/language.h"

#include "buildinfo.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // No GUI: the tool starts in a few milliseconds and runs where there is no display.
    QCoreApplication app(argc, argv);
    // Its own notes in the locale's language; the hints stay English.
    InterfaceLanguage::apply(InterfaceLanguage::ofLocale());
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    const ParseResult parsed = parseArguments(args);
    if (!parsed.arguments) {
        std::fprintf(stderr, "phcal-cli: %s\n", qUtf8Printable(parsed.error));
        return ExitCode::Usage;
    }
    if (parsed.arguments->help) {
        std::fputs(qUtf8Printable(helpText()), stdout);
        return ExitCode::Ok;
    }
    if (parsed.arguments->version) {
        std::fputs("phcal-cli " PHCAL_VERSION "\n", stdout);
        return ExitCode::Ok;
    }
    Session session(*parsed.arguments);
    return session.run();
}
