/*
 * Turns a message box into a command-line hint and an exit status. Both functions compare the
 * address of the window text the message carries, so translated or reworded text still matches. A
 * text shared by two commands is settled by the command first; the others are looked up in a
 * table, with a general hint as the fallback.
 */
#include "cli/hints.h"

#include "features/form/windowtexts.h"

namespace {

struct Hint {
    // Compared as a pointer, so it must point at the same WindowTexts object that the message's id
    // does.
    const WindowTexts::Text *message;
    const char *hint;
};

// The window's own texts and what to change on the command line.
constexpr Hint kHints[] = {
    {&WindowTexts::kAddressFormat, "--address is not a number"},
    {&WindowTexts::kFunctionFormat, "--function is not a number"},
    {&WindowTexts::kLengthFormat, "the register count (--registers) is not a number"},
    {&WindowTexts::kStartFormat, "--start is not a number"},
    {&WindowTexts::kLengthRange, "the register count (--registers) must be 1 to 7"},
    {&WindowTexts::kPeriodRange, "--period must be a number of milliseconds from 50 to 60000"},
    {&WindowTexts::kFromFormat, "FROM is not a number"},
    {&WindowTexts::kToFormat, "TO is not a number"},
    {&WindowTexts::kAddressRange,
     "FROM and TO must be 1 or more (TO at most 35, FROM at most 255)"},
    {&WindowTexts::kTargetRange, "TO must be from 1 to 35"},
    {&WindowTexts::kPortClosed,
     "the port is not open; check the device and that no other program holds it"},
};

} // namespace

QString scriptHint(Command command, const Message &message)
{
    // One text, two commands: what is wrong depends on which one showed it.
    if (message.id == &WindowTexts::kBadValue) {
        // By this formula --vh 2.9 with --vl 2 is refused although they differ: 2*100 - 200 is 0.
        if (command == Command::ComputeCoef)
            return QStringLiteral("A, B, --vh and --vl must be numbers, and floor(VH)*100 - "
                                  "floor(VL*100) must not be 0");
        // Times 100, the limits become 1 and 65535, the largest value a 16-bit register holds.
        return QStringLiteral("VALUE must be a number from 0.01 to 655.35 (it is sent as "
                              "VALUE x 100), and --address a whole number from 1 to 247");
    }
    for (const Hint &h : kHints)
        if (message.id == h.message)
            return QString::fromUtf8(h.hint);
    return QStringLiteral("the command was refused; see the message above");
}

int exitCodeForMessage(const Message &message)
{
    // Every other message counts as a usage error, even one without a hint of its own.
    return message.id == &WindowTexts::kPortClosed ? ExitCode::IoFailed : ExitCode::Usage;
}
