// The command-line parser of phcal-cli: any argument list gives arguments within their
// ranges, or one line of error.
//
// Input: the arguments, separated by NUL bytes, as UTF-8.
#include "cli/arguments.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList args;
    if (!in.isEmpty())
        for (const QByteArray &piece : in.split('\0'))
            args << QString::fromUtf8(piece);

    const ParseResult r = parseArguments(args);
    FUZZ_CHECK(r.arguments.has_value() == r.error.isEmpty());
    if (!r.arguments) {
        FUZZ_CHECK(!r.error.contains(QLatin1Char('\n')));
        FUZZ_CHECK(r.error.size() < 400); // quotes at most a piece of the offending token
        return 0;
    }
    const Arguments &a = *r.arguments;
    if (a.help || a.version)
        return 0;
    FUZZ_CHECK(a.command != Command::None);
    FUZZ_CHECK(!commandName(a.command).isEmpty());
    FUZZ_CHECK(args.contains(commandName(a.command)));
    if (a.port)
        FUZZ_CHECK(*a.port >= 1 && *a.port <= 16);
    if (a.baud)
        FUZZ_CHECK(*a.baud == 4800 || *a.baud == 9600 || *a.baud == 14400 || *a.baud == 19200);
    FUZZ_CHECK(a.timeout.count() >= 1 && a.timeout.count() <= 3600000);
    FUZZ_CHECK(a.retries >= 0 && a.retries <= 1000);
    if (a.polls)
        FUZZ_CHECK(*a.polls >= 1);
    if (a.command == Command::ReadPoint)
        FUZZ_CHECK(a.point == 1 || a.point == 2);
    FUZZ_CHECK(a.needsPort() == (a.command != Command::ComputeCoef));
    // The same line parses the same way again.
    const ParseResult again = parseArguments(args);
    FUZZ_CHECK(again.arguments && again.arguments->command == a.command &&
               again.arguments->address == a.address && again.arguments->value == a.value);
    return 0;
}
