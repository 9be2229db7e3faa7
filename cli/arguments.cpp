#include "cli/arguments.h"

#include "serial/portnames.h"

#include <QMap>

#include <initializer_list>

namespace {

struct CommandSpec {
    Command command;
    const char *name;
    int operands;
};

constexpr CommandSpec kCommands[] = {
    {Command::Measure, "measure", 0},
    {Command::Poll, "poll", 0},
    {Command::ReadCoef, "read-coef", 0},
    {Command::ReadPoint, "read-point", 1},
    {Command::WriteCoef, "write-coef", 1},
    {Command::ComputeCoef, "compute-coef", 2},
    {Command::ReadAddress, "read-address", 0},
    {Command::ChangeAddress, "change-address", 2},
    {Command::Scan, "scan", 0},
};

enum class Opt {
    Port,
    Device,
    Baud,
    Address,
    Timeout,
    Retries,
    Verbose,
    Json,
    Help,
    Start,
    Count,
    Registers,
    Function,
    Period,
    Vh,
    Vl,
};

struct OptionSpec {
    Opt opt;
    const char *name;
    bool takesValue;
};

constexpr OptionSpec kOptions[] = {
    {Opt::Port, "port", true},
    {Opt::Device, "device", true},
    {Opt::Baud, "baud", true},
    {Opt::Address, "address", true},
    {Opt::Timeout, "timeout", true},
    {Opt::Retries, "retries", true},
    {Opt::Verbose, "verbose", false},
    {Opt::Json, "json", false},
    {Opt::Help, "help", false},
    {Opt::Start, "start", true},
    {Opt::Count, "count", true},
    {Opt::Registers, "registers", true},
    {Opt::Function, "function", true},
    {Opt::Period, "period", true},
    {Opt::Vh, "vh", true},
    {Opt::Vl, "vl", true},
};

const OptionSpec *findOption(QStringView name)
{
    for (const OptionSpec &spec : kOptions)
        if (name == QLatin1String(spec.name))
            return &spec;
    return nullptr;
}

QString optionName(Opt opt)
{
    for (const OptionSpec &spec : kOptions)
        if (spec.opt == opt)
            return QStringLiteral("--") + QLatin1String(spec.name);
    return {};
}

// The subcommands an option belongs to; the common options belong to all of them.
bool optionApplies(Opt opt, Command c)
{
    const auto in = [c](std::initializer_list<Command> list) {
        for (Command x : list)
            if (x == c)
                return true;
        return false;
    };
    switch (opt) {
    case Opt::Start:
    case Opt::Function:
        return in({Command::Measure, Command::Poll, Command::Scan, Command::ReadCoef,
                   Command::ReadPoint});
    case Opt::Count:
    case Opt::Registers:
        return in({Command::Measure, Command::Poll, Command::Scan});
    case Opt::Period:
        return c == Command::Poll;
    case Opt::Vh:
    case Opt::Vl:
        return c == Command::ComputeCoef;
    default:
        return true;
    }
}

QString optionsOf(Opt opt)
{
    switch (opt) {
    case Opt::Start:
    case Opt::Function:
        return QStringLiteral("measure, poll, scan, read-coef and read-point");
    case Opt::Count:
    case Opt::Registers:
        return QStringLiteral("measure, poll and scan");
    case Opt::Period:
        return QStringLiteral("poll");
    default:
        return QStringLiteral("compute-coef");
    }
}

// A whole number in plain decimal digits, from lo to hi.
std::optional<qint64> wholeNumber(const QString &text, qint64 lo, qint64 hi)
{
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// "-5", "-.5": an operand (write-coef -0.01), not an option.
bool looksNegativeNumber(const QString &token)
{
    return token.size() >= 2 && token[0] == QLatin1Char('-') &&
           (token[1].isDigit() || token[1] == QLatin1Char('.'));
}

ParseResult fail(const QString &error)
{
    ParseResult r;
    r.error = error;
    // A quoted token may hold a line break or another control character: keep it one line.
    for (QChar &ch : r.error)
        if (ch.category() == QChar::Other_Control)
            ch = QLatin1Char('?');
    return r;
}

} // namespace

QString commandName(Command command)
{
    for (const CommandSpec &spec : kCommands)
        if (spec.command == command)
            return QLatin1String(spec.name);
    return {};
}

ParseResult parseArguments(const QStringList &args)
{
    Arguments out;
    QStringList operands;
    QList<QPair<Opt, QString>> given; // in order; applied once the subcommand is known
    bool optionsEnded = false;

    // Help wins over everything else on the line, errors included.
    for (const QString &token : args) {
        if (token == QLatin1String("--"))
            break;
        if (token == QLatin1String("--help") || token == QLatin1String("-h")) {
            out.help = true;
            return ParseResult{out, {}};
        }
    }

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &token = args[i];
        const bool isOption = !optionsEnded && token.startsWith(QLatin1Char('-')) &&
                              token.size() > 1 && !looksNegativeNumber(token);
        if (!isOption) {
            if (out.command == Command::None) {
                for (const CommandSpec &spec : kCommands)
                    if (token == QLatin1String(spec.name))
                        out.command = spec.command;
                if (out.command == Command::None)
                    return fail(QStringLiteral("unknown subcommand \"%1\" (see --help)")
                                    .arg(token.left(60)));
            } else {
                operands << token;
            }
            continue;
        }
        if (token == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!token.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("unknown option \"%1\" (see --help)").arg(token.left(60)));

        const QStringView body = QStringView(token).mid(2);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        const QStringView name = eq < 0 ? body : body.left(eq);
        const OptionSpec *spec = findOption(name);
        if (!spec)
            return fail(QStringLiteral("unknown option \"--%1\" (see --help)")
                            .arg(name.left(60).toString()));
        QString value;
        if (spec->takesValue) {
            if (eq >= 0) {
                value = body.mid(eq + 1).toString();
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return fail(QStringLiteral("--%1 needs a value").arg(QLatin1String(spec->name)));
            }
        } else if (eq >= 0) {
            return fail(QStringLiteral("--%1 takes no value").arg(QLatin1String(spec->name)));
        }
        given.append({spec->opt, value});
    }

    if (out.command == Command::None)
        return fail(QStringLiteral("no subcommand given (see --help)"));

    bool timeoutGiven = false;
    for (const auto &[opt, value] : given) {
        const QString optName = optionName(opt);
        if (!optionApplies(opt, out.command))
            return fail(QStringLiteral("%1 applies to %2 only").arg(optName, optionsOf(opt)));
        switch (opt) {
        case Opt::Port: {
            // COMn, or COMn=PATH which also maps the port to a device.
            const qsizetype at = value.indexOf(QLatin1Char('='));
            const QString com = at < 0 ? value : value.left(at);
            std::optional<qint64> n;
            if (com.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
                n = wholeNumber(com.mid(3), 1, 16);
            if (!n)
                return fail(
                    QStringLiteral("--port \"%1\": expected COM1 to COM16, or COMn=/dev/DEVICE")
                        .arg(value.left(60)));
            if (at >= 0) {
                PortNames check;
                if (!check.addMapping(value))
                    return fail(QStringLiteral("--port \"%1\": expected COMn=/dev/DEVICE")
                                    .arg(value.left(60)));
                out.portMappings << value;
            }
            out.port = int(*n);
            break;
        }
        case Opt::Device:
            if (value.isEmpty())
                return fail(QStringLiteral("--device needs a path, e.g. /dev/ttyUSB0"));
            out.device = value;
            break;
        case Opt::Baud: {
            const auto v = wholeNumber(value, 0, 1000000);
            if (!v || (*v != 4800 && *v != 9600 && *v != 14400 && *v != 19200))
                return fail(QStringLiteral("--baud \"%1\": expected 4800, 9600, 14400 or 19200")
                                .arg(value.left(60)));
            out.baud = int(*v);
            break;
        }
        case Opt::Address:
            out.address = value;
            break;
        case Opt::Timeout: {
            const auto v = wholeNumber(value, 1, 3600000);
            if (!v)
                return fail(QStringLiteral("--timeout \"%1\": expected milliseconds, 1 to 3600000")
                                .arg(value.left(60)));
            out.timeout = std::chrono::milliseconds(*v);
            timeoutGiven = true;
            break;
        }
        case Opt::Retries: {
            const auto v = wholeNumber(value, 0, 1000);
            if (!v)
                return fail(
                    QStringLiteral("--retries \"%1\": expected 0 to 1000").arg(value.left(60)));
            out.retries = int(*v);
            break;
        }
        case Opt::Verbose:
            out.verbose = true;
            break;
        case Opt::Json:
            out.json = true;
            break;
        case Opt::Help:
            break;
        case Opt::Start:
            out.start = value;
            break;
        case Opt::Count:
            // For poll the number of queries; for the others the register count.
            if (out.command == Command::Poll) {
                const auto v = wholeNumber(value, 1, 1000000000);
                if (!v)
                    return fail(QStringLiteral("--count \"%1\": expected a number of queries, "
                                               "1 or more (the register count is --registers)")
                                    .arg(value.left(60)));
                out.polls = *v;
            } else {
                out.registers = value;
            }
            break;
        case Opt::Registers:
            out.registers = value;
            break;
        case Opt::Function:
            out.function = value;
            break;
        case Opt::Period:
            out.period = value;
            break;
        case Opt::Vh:
            out.vh = value;
            break;
        case Opt::Vl:
            out.vl = value;
            break;
        }
    }
    if (!timeoutGiven && out.command == Command::Scan)
        out.timeout = std::chrono::milliseconds(100);

    int wanted = 0;
    for (const CommandSpec &spec : kCommands)
        if (spec.command == out.command)
            wanted = spec.operands;
    const QString name = commandName(out.command);
    if (operands.size() != wanted) {
        static const QMap<Command, QString> usage{
            {Command::ReadPoint, QStringLiteral("read-point 1|2")},
            {Command::WriteCoef, QStringLiteral("write-coef VALUE")},
            {Command::ComputeCoef, QStringLiteral("compute-coef A B")},
            {Command::ChangeAddress, QStringLiteral("change-address FROM TO")},
        };
        if (operands.size() > wanted)
            return fail(QStringLiteral("%1: unexpected \"%2\" (usage: %3)")
                            .arg(name, operands[wanted].left(60), usage.value(out.command, name)));
        return fail(QStringLiteral("%1: missing operand (usage: %2)")
                        .arg(name, usage.value(out.command, name)));
    }
    switch (out.command) {
    case Command::ReadPoint:
        if (operands[0] != QLatin1String("1") && operands[0] != QLatin1String("2"))
            return fail(QStringLiteral("read-point \"%1\": the point is 1 (alkaline) or 2 (acid)")
                            .arg(operands[0].left(60)));
        out.point = operands[0].toInt();
        break;
    case Command::WriteCoef:
        out.value = operands[0];
        break;
    case Command::ComputeCoef:
        out.a = operands[0];
        out.b = operands[1];
        break;
    case Command::ChangeAddress:
        out.from = operands[0];
        out.to = operands[1];
        break;
    default:
        break;
    }
    return ParseResult{out, {}};
}

QString helpText()
{
    return QStringLiteral(
        "Usage: phcal-cli SUBCOMMAND [OPTIONS] [OPERANDS]\n"
        "Queries, calibrates and re-addresses a QK4470N pH sensor over Modbus RTU, with the\n"
        "same commands, checks and messages as the phcal window.\n"
        "\n"
        "Subcommands:\n"
        "  measure                 one measurement query; prints the displayed values\n"
        "  poll                    cyclic queries every --period ms; one line per reply;\n"
        "                          stops after --count queries or on Ctrl-C, with a summary\n"
        "  read-coef               reads the range scaling coefficient\n"
        "  read-point 1|2          reads the raw reading at the alkaline (1) or acid (2) point\n"
        "  write-coef VALUE        writes the range scaling coefficient (e.g. 2.004008)\n"
        "  compute-coef A B        computes the coefficient from the raw readings A (alkaline)\n"
        "                          and B (acid); no port needed\n"
        "  read-address            asks the sensor on the line for its bus address\n"
        "  change-address FROM TO  moves the sensor at address FROM to address TO (1-35)\n"
        "  scan                    asks addresses 1 to 35 and lists the sensors that answer\n"
        "\n"
        "Options (before or after the subcommand; --opt VALUE or --opt=VALUE):\n"
        "  --port COMn[=PATH]      the port, COM1 to COM16 (default from comm.set); with\n"
        "                          =PATH, COMn stands for that device\n"
        "  --device PATH           the device of the chosen port, e.g. /dev/ttyUSB0\n"
        "  --baud RATE             4800, 9600, 14400 or 19200 (default from comm.set)\n"
        "  --address N             the sensor's address, txtStationID (default 1)\n"
        "  --timeout MS            wait this long for each reply (default 1000; scan: 100)\n"
        "  --retries N             send a request again this many times when no reply comes\n"
        "                          (default 0)\n"
        "  --verbose               every request and reply in hexadecimal on stderr\n"
        "  --json                  one JSON object per result line on stdout\n"
        "  --help, -h              this text\n"
        "  measure, poll, scan, read-coef, read-point:\n"
        "  --start N               start register (default 0)\n"
        "  --function N            function code (default 3)\n"
        "  measure, poll, scan:\n"
        "  --registers N           register count, 1 to 7 (default 2); measure and scan\n"
        "                          also take it as --count N\n"
        "  poll:\n"
        "  --period MS             polling period, 50 to 60000 (default 1000)\n"
        "  --count N               stop after N queries\n"
        "  compute-coef:\n"
        "  --vh PH                 pH of the alkaline buffer (default 9.18)\n"
        "  --vl PH                 pH of the acid buffer (default 4.01)\n"
        "\n"
        "A negative operand (write-coef -0.01) is taken as it is; -- ends the options.\n"
        "\n"
        "Exit status:\n"
        "  0  success\n"
        "  2  bad usage, or a field the window refuses (its message is on stderr)\n"
        "  3  no reply within the timeout (after the retries)\n"
        "  4  the port cannot be opened: missing, busy, or no permission (dialout group)\n");
}
