/*
 * Turns the command line into an Arguments value or a single error text, and builds the --help
 * text from the same two tables that drive the parsing. parseArguments works in three passes: it
 * looks for an option that answers by itself, splits the tokens into subcommand, options and
 * operands, and then hands each option's value to its setter, once the subcommand is known. Checks
 * that span several options follow, and the operands come last. Setters share one contract: they
 * write into Parse and return an empty string, or return the error text. checkEncoding and
 * jsonAsked examine the arguments by themselves, without a parse.
 */
#include "cli/arguments.h"

#include "cli/clitext.h"

#include "features/calibration/buffertable.h"
#include "features/calibration/recordtext.h"
#include "features/form/calibration.h"
#include "files/descriptorwrite.h"
#include "serial/portdevice.h"
#include "serial/portnames.h"
#include "text/fieldnumber.h"

#include <QDate>

#include <array>

namespace {

// A subcommand, described once: its name, its operands as the usage line names them (one
// word each), and its line in --help ('\n' continues it on the next line).
struct CommandSpec {
    Command command;
    const char *name;
    // Split at spaces by operandNames(), and the number of words is the number of operands
    // parseArguments demands: "A B" asks for exactly two, "" for none. A space inside one
    // operand's name would therefore raise the count.
    const char *operands;
    const char *help;
};

// commandSpec() expects an entry here for each subcommand that can be parsed, and --help lists
// them in this order. A new entry with operands also needs a case in setOperands(), or its
// operands are counted and then dropped.
constexpr CommandSpec kCommands[] = {
    {Command::Measure, "measure", "", "one measurement query; prints the displayed values"},
    {Command::Poll, "poll", "",
     "cyclic queries every --period ms; one line per reply;\n"
     "stops after --count queries or on Ctrl-C, with a summary"},
    {Command::ReadCoef, "read-coef", "", "reads the range scaling coefficient"},
    {Command::ReadPoint, "read-point", "1|2",
     "reads the raw reading at the alkaline (1) or acid (2) point"},
    {Command::WriteCoef, "write-coef", "VALUE",
     "writes the range scaling coefficient, 0.01 to 655.35\n"
     "(e.g. 2.004008), and reads it back"},
    {Command::ComputeCoef, "compute-coef", "A B",
     "computes the coefficient from the raw readings A (alkaline)\n"
     "and B (acid); no port needed"},
    {Command::ReadAddress, "read-address", "", "asks the sensor on the line for its bus address"},
    {Command::ChangeAddress, "change-address", "FROM TO",
     "moves the sensor at address FROM to address TO (1-35)"},
    {Command::Scan, "scan", "",
     "finds the sensors on the line: the address read at each rate,\n"
     "the addresses swept where sensors collide; one line each"},
    {Command::Calibrate, "calibrate", "",
     "guided two-point calibration of the sensor --tag: each point\n"
     "taken when stable, the coefficient written and read back,\n"
     "the record stored"},
    {Command::Records, "records", "",
     "lists the calibration records (newest first), or writes one\n"
     "record's certificate with --certificate ID --out FILE.pdf"},
    {Command::Monitor, "monitor", "",
     "listens to a line another master drives, never writing: a\n"
     "line per frame heard (request, reply, exception, noise,\n"
     "unknown); a summary per address on stop"},
    {Command::Health, "health", "",
     "polls the sensors for --duration, then prints each one's\n"
     "counters and latency and a diagnosis of its line: the cause\n"
     "of its faults and what to do, or healthy"},
};

// The line being parsed: the arguments so far and what the defaults depend on.
struct Parse {
    // Starts with the defaults of Arguments, so an option that is not given leaves its default
    // standing. The subcommand is filled in before the setters of the third pass run, and some of
    // them read it.
    Arguments args;
};

// Takes an option's value into the arguments; returns an error, or empty.
using Apply = QString (*)(Parse &, const QString &value);

// The subcommands an option belongs to, in the order its help and its errors name them; an
// empty list: all of them.
using Commands = std::array<Command, 5>;
// The elements are value-initialised to zero and belongs() takes a first element of Command::None
// as "all", so this holds only while None is the enumerator of value zero.
constexpr Commands kAll{};
// Fills all five places of Commands. A list of six subcommands needs a larger array; the shorter
// lists leave their last places at zero, which readers of the list must skip as None.
constexpr Commands kFieldReads{Command::Measure, Command::Poll, Command::ReadCoef,
                               Command::ReadPoint, Command::Health};
constexpr Commands kMeasurements{Command::Measure, Command::Poll, Command::Health};
constexpr Commands kPolling{Command::Poll, Command::Health};
constexpr Commands kPoll{Command::Poll};
constexpr Commands kHealth{Command::Health};
constexpr Commands kScan{Command::Scan};
constexpr Commands kComputeCoef{Command::ComputeCoef};
constexpr Commands kWriteCoef{Command::WriteCoef};
constexpr Commands kTagged{Command::Calibrate, Command::Records};
constexpr Commands kCalibrate{Command::Calibrate};
constexpr Commands kRecords{Command::Records};
constexpr Commands kMonitor{Command::Monitor};

// An option, described once. Parsing, the errors for an option given to a subcommand it
// does not belong to, and --help all come from this table.
struct OptionSpec {
    // Two entries may share a name, as count, csv and duration do, as long as no subcommand is in
    // both lists: optionFor() returns the first match, so the second would never be reached for
    // that subcommand.
    const char *name;  // typed as --name
    // Decides in the second pass whether the following token is consumed. With nullptr, "--name=x"
    // is an error and the next token stays an operand or option of its own.
    const char *value; // its value as --help names it; nullptr for an option without one
    // Also sets the headings of --help: neighbouring entries with equal lists are printed under
    // one heading, so an entry placed away from its group prints that heading a second time.
    Commands commands;
    // Runs after the subcommand is known, in the order typed, so a later use of the same option
    // normally overwrites an earlier one. The exception is an option marked alone, which is
    // applied before any subcommand has been looked for.
    Apply apply;
    const char *help;                // '\n' continues it on the next line
    // Compared in the first pass alone, which considers entries marked alone. A short name on any
    // other entry would show in --help but be refused as an unknown option.
    const char *shortName = nullptr; // also typed as -s
    bool alone = false;              // answers by itself: the rest of the line is not parsed
};

// A whole number in plain decimal digits, from lo to hi.
std::optional<qint64> wholeNumber(const QString &text, qint64 lo, qint64 hi)
{
    // Twelve digits at most, so the largest text is 999999999999 and the conversion below cannot
    // overflow 64 bits. Upper limits passed by callers must stay within twelve digits to be
    // reachable.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    // toLongLong would take a sign, and QChar::isDigit would take digits of other scripts, so the
    // characters are compared with 0 to 9 directly. "+5" and "-5" are refused here; "007" passes
    // and counts as 7.
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return std::nullopt;
    return v;
}

// A text for one of the window's fields, taken as typed: the window's commands check it.
template <QString Arguments::*field> QString setText(Parse &p, const QString &value)
{
    // Serves --period, --vh and --vl. A bad value gets through the parse unnoticed and has to be
    // refused by the code that uses the field.
    p.args.*field = value;
    return {};
}

// A field that becomes a frame byte: a whole number from lo to hi, or an error naming them.
QString setRanged(QString &field, const char *option, const QString &value, int lo, int hi)
{
    // The number is used for the range check alone; the field keeps the text as typed, so "007" is
    // stored with its zeros and not as "7".
    if (!wholeNumber(value, lo, hi))
        return Cli::tr("--%1 \"%2\": expected a whole number from %3 to %4")
            .arg(QLatin1String(option), value.left(60))
            .arg(lo)
            .arg(hi);
    field = value;
    return {};
}

// Keeps two fields in step: address holds one address as text, addresses holds the list and is
// empty when a single address was given. Whoever reads them can tell the two forms apart by
// whether the list is empty.
QString setAddress(Parse &p, const QString &value)
{
    // Last wins, as for every option: a single address after a list ends the list.
    if (!value.contains(QLatin1Char(','))) {
        // Without this, "--address 1,2 --address 5" would leave the list 1,2 in force beside the
        // single address 5.
        p.args.addresses.clear();
        return setRanged(p.args.address, "address", value, 1, 247);
    }
    // poll and health query several sensors in turn.
    if (p.args.command != Command::Poll && p.args.command != Command::Health)
        return Cli::tr("--address \"%1\": a list of addresses applies to poll and health only")
            .arg(value.left(60));
    // The list is built apart and stored after the last part has passed. An empty part, as in
    // "1,,2" or "5,", is no number and refuses the whole value. Repeated addresses are kept, in
    // the order typed.
    QList<int> addresses;
    for (const QString &part : value.split(QLatin1Char(','))) {
        const auto v = wholeNumber(part, 1, 247);
        if (!v)
            return Cli::tr("--address \"%1\": expected whole numbers from 1 to 247, "
                           "such as 1,2,17")
                .arg(value.left(60));
        addresses << int(*v);
    }
    // The first address doubles as the single one, for code that reads just that field: "1,2,17"
    // gives address "1" and addresses 1, 2, 17.
    p.args.address = QString::number(addresses.first());
    p.args.addresses = addresses;
    return {};
}

QString setStart(Parse &p, const QString &value)
{
    return setRanged(p.args.start, "start", value, 0, 255);
}

QString setFunction(Parse &p, const QString &value)
{
    return setRanged(p.args.function, "function", value, 1, 4);
}

QString setRegisters(Parse &p, const QString &value)
{
    return setRanged(p.args.registers, "registers", value, 1, 7);
}

QString setTrace(Parse &p, const QString &value)
{
    // An empty value arises from "--trace=" or an empty quoted argument. The name is otherwise
    // taken as it is; whether the file can be written shows when it is opened, not here.
    if (value.isEmpty())
        return Cli::tr("--trace needs a file name");
    p.args.trace = value;
    return {};
}

QString setCsvLog(Parse &p, const QString &value)
{
    if (value.isEmpty())
        return Cli::tr("--csv needs a file name, or - for standard output");
    p.args.csvLog = value;
    return {};
}

// For options without a value: the second argument is there to fit Apply and is ignored. Setting a
// flag twice changes nothing, and no option sets one back to false.
template <bool Arguments::*flag> QString setFlag(Parse &p, const QString &)
{
    p.args.*flag = true;
    return {};
}

// For "COM3=/dev/ttyUSB0" the sign is at 4, so com is "COM3", the number comes from "3" and the
// device is "/dev/ttyUSB0". The prefix may be in either case. Splitting at the first sign lets a
// device path contain another one.
QString setPort(Parse &p, const QString &value)
{
    // COMn, or COMn=PATH which also maps the port to a device.
    const qsizetype at = value.indexOf(QLatin1Char('='));
    const QString com = at < 0 ? value : value.left(at);
    // Stays empty both for a missing COM prefix and for a number outside the range, so a single
    // test below covers both. The message and --help spell out 16, so a change to kListedPorts has
    // to be carried over to them.
    std::optional<qint64> n;
    if (com.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        n = wholeNumber(com.mid(3), 1, PortNames::kListedPorts);
    if (!n)
        return Cli::tr("--port \"%1\": expected COM1 to COM16, or COMn=/dev/DEVICE")
            .arg(value.left(60));
    if (at >= 0) {
        const QString device = value.mid(at + 1);
        // The device is parsed first because its error says what is wrong with the path; the
        // mapping check after it can only say that the whole value is not of the expected form.
        if (const PortDeviceParse parsed = parsePortDevice(device); !parsed.ok())
            return QStringLiteral("--port: ") + describe(parsed.error, device.left(60));
        // A scratch object, thrown away after the test: it shows that the text is one addMapping
        // accepts. The text itself goes into portMappings, for a PortNames made later to take in.
        PortNames check;
        if (!check.addMapping(value))
            return Cli::tr("--port \"%1\": expected COMn=/dev/DEVICE").arg(value.left(60));
        // Mappings add up over repeated options while the port number is overwritten. "--port
        // COM3=/dev/ttyS0 --port COM4" therefore selects COM4 and still keeps the mapping of COM3.
        p.args.portMappings << value;
    }
    p.args.port = int(*n);
    return {};
}

QString setDevice(Parse &p, const QString &value)
{
    if (value.isEmpty())
        return Cli::tr("--device needs a path, e.g. /dev/ttyUSB0");
    // Uses the same parser as the device part of --port, so both options accept the same paths and
    // network forms and describe an error in the same words.
    if (const PortDeviceParse parsed = parsePortDevice(value); !parsed.ok())
        return QStringLiteral("--device: ") + describe(parsed.error, value.left(60));
    p.args.device = value;
    return {};
}

// Takes the optional as wholeNumber returns it, so that a text that is no number and a number that
// is no rate end in the same refusal. setBaud and setScanRates rely on this before they read the
// value.
bool sensorRate(std::optional<qint64> v)
{
    return v && (*v == 4800 || *v == 9600 || *v == 14400 || *v == 19200);
}

// scan: the rates it tries, all of them or a list.
QString setScanRates(Parse &p, const QString &value)
{
    // Copies the default list from a fresh Arguments, so "all" after an earlier list undoes that
    // list instead of adding to it.
    if (value == QLatin1String("all")) {
        p.args.scanRates = Arguments().scanRates;
        return {};
    }
    // A rate named twice is tried once, at the place it was first named: "9600,4800,9600" gives
    // 9600, 4800. An empty part is no number and refuses the value.
    QList<int> rates;
    for (const QString &part : value.split(QLatin1Char(','))) {
        const auto v = wholeNumber(part, 0, 1000000);
        if (!sensorRate(v))
            return Cli::tr("--baud \"%1\": expected all, or rates from 4800, 9600, "
                           "14400 and 19200 such as 4800,9600")
                .arg(value.left(60));
        if (!rates.contains(int(*v)))
            rates << int(*v);
    }
    p.args.scanRates = rates;
    return {};
}

// One option name with two meanings: for scan it fills scanRates and leaves baud alone, for the
// others it sets the one line rate. That choice needs the subcommand, which is one reason why
// setters run after the whole line has been split.
QString setBaud(Parse &p, const QString &value)
{
    if (p.args.command == Command::Scan)
        return setScanRates(p, value);
    // The bounds here merely turn the text into a number; sensorRate() does the choosing.
    const auto v = wholeNumber(value, 0, 1000000);
    if (!sensorRate(v))
        return Cli::tr("--baud \"%1\": expected 4800, 9600, 14400 or 19200").arg(value.left(60));
    p.args.baud = int(*v);
    return {};
}

QString setTimeout(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 1, 3600000);
    if (!v)
        return Cli::tr("--timeout \"%1\": expected milliseconds, 1 to 3600000").arg(value.left(60));
    p.args.timeout = std::chrono::milliseconds(*v);
    return {};
}

// One body for both settings. The name in the message comes from comparing the member pointers,
// and whatever is not lineTiming is called adapter-echo, so a third field of this kind needs its
// own branch.
template <LineSetting Arguments::*field> QString setLineSetting(Parse &p, const QString &value)
{
    const auto v = lineSettingFrom(value);
    if (!v)
        return Cli::tr("--%1 \"%2\": expected auto, on or off")
            .arg(field == &Arguments::lineTiming ? QStringLiteral("line-timing")
                                                 : QStringLiteral("adapter-echo"),
                 value.left(60));
    p.args.*field = *v;
    return {};
}

QString setParity(Parse &p, const QString &value)
{
    // Trimmed and raised to upper case first, so " e" is taken as E. After the test v is exactly
    // one character, which makes v[0] below valid.
    const QString v = value.trimmed().toUpper();
    if (v != QLatin1String("N") && v != QLatin1String("E") && v != QLatin1String("O"))
        return Cli::tr("--parity \"%1\": expected N, E or O").arg(value.left(60));
    p.args.parity = v[0];
    return {};
}

QString setStopBits(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value.trimmed(), 1, 2);
    if (!v)
        return Cli::tr("--stop \"%1\": expected 1 or 2").arg(value.left(60));
    p.args.stopBits = int(*v);
    return {};
}

QString setRs485(Parse &p, const QString &value)
{
    const auto v = rs485From(value);
    if (!v)
        return Cli::tr("--rs485 \"%1\": expected off, rts-on-send or rts-after-send, each "
                       "with ,BEFORE_MS,AFTER_MS if wanted (0 to %2)")
            .arg(value.left(60))
            .arg(Rs485Setting::kLongestDelayMs);
    p.args.rs485 = *v;
    return {};
}

QString setHealthWindow(Parse &p, const QString &value)
{
    // Whole seconds, unlike --duration and --stable-window, which take fractions and are stored in
    // milliseconds.
    const auto v = wholeNumber(value, 60, 86400);
    if (!v)
        return Cli::tr("--window \"%1\": expected seconds, 60 to 86400").arg(value.left(60));
    p.args.healthWindow = std::chrono::seconds(*v);
    return {};
}

QString setRetries(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 0, 1000);
    if (!v)
        return Cli::tr("--retries \"%1\": expected 0 to 1000").arg(value.left(60));
    p.args.retries = int(*v);
    return {};
}

// The --count of poll and health. Monitor has another option of the same name, handled by
// setFrames; the name alone does not decide which one runs, optionFor() does by the subcommand.
QString setPolls(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 1, 1000000000);
    if (!v)
        return Cli::tr("--count \"%1\": expected a number of queries, 1 or more (the "
                       "register count is --registers)")
            .arg(value.left(60));
    p.args.polls = *v;
    return {};
}

QString setReconnectFor(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 0, 86400);
    if (!v)
        return Cli::tr("--reconnect-for \"%1\": expected seconds, 0 to 86400").arg(value.left(60));
    p.args.reconnectFor = std::chrono::seconds(*v);
    return {};
}

// Checks one end of the range by itself. Whether the first address lies after the last is left to
// parseArguments, since --from and --to may come in either order and either may be missing.
template <int Arguments::*field> QString setScanAddress(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 1, 247);
    if (!v)
        return Cli::tr("--%1 \"%2\": expected an address from 1 to 247")
            .arg(field == &Arguments::scanFrom ? QStringLiteral("from") : QStringLiteral("to"),
                 value.left(60));
    p.args.*field = int(*v);
    return {};
}

QString setAllowance(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 0, 10000);
    if (!v)
        return Cli::tr("--allowance \"%1\": expected milliseconds, 0 to 10000").arg(value.left(60));
    p.args.allowance = std::chrono::milliseconds(*v);
    return {};
}

// A text for a record (--tag, --operator): one line, not too long for its files.
QString recordText(const char *option, const QString &value)
{
    // The message quotes at most 60 characters, while the check runs over the whole text.
    if (const RecordTextError e = checkRecordText(value); !e.ok())
        return Cli::tr("--%1 \"%2\": %3").arg(QLatin1String(option), value.left(60), e.describe());
    return {};
}

QString setTag(Parse &p, const QString &value)
{
    if (value.trimmed().isEmpty())
        return Cli::tr("--tag needs the sensor's tag, e.g. PH-101");
    // Checked after trimming, in the form that is stored, so blanks around the tag neither count
    // towards its length nor reach the record.
    if (const QString error = recordText("tag", value.trimmed()); !error.isEmpty())
        return error;
    p.args.tag = value.trimmed();
    return {};
}

QString setOperator(Parse &p, const QString &value)
{
    // Has no test of its own for an empty name, unlike setTag. checkCalibrationOptions treats an
    // empty operatorName as not given.
    if (const QString error = recordText("operator", value.trimmed()); !error.isEmpty())
        return error;
    p.args.operatorName = value.trimmed();
    return {};
}

QString setPair(Parse &p, const QString &value)
{
    BufferTable::Pair pair;
    // The pair is stored in the table's own spelling, pair.text(), and not as typed, so later code
    // can compare or print it without parsing variants. The message lists the pairs from the same
    // table, so it follows a change there.
    if (!BufferTable::pairFromText(value, &pair)) {
        QStringList offered;
        for (const BufferTable::Pair &o : BufferTable::pairs())
            offered << o.text();
        return Cli::tr("--pair \"%1\": expected one of %2")
            .arg(value.left(60), offered.join(QStringLiteral(", ")));
    }
    p.args.pair = pair.text();
    return {};
}

QString setSamplePeriod(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 10, 60000);
    if (!v)
        return Cli::tr("--sample-ms \"%1\": expected milliseconds, 10 to 60000")
            .arg(value.left(60));
    p.args.samplePeriod = std::chrono::milliseconds(*v);
    return {};
}

QString setStableWindow(Parse &p, const QString &value)
{
    bool ok = false;
    const double s = value.toDouble(&ok);
    if (!ok || !(s >= 0.1 && s <= 600))
        return Cli::tr("--stable-window \"%1\": expected seconds, 0.1 to 600").arg(value.left(60));
    // Rounded to whole milliseconds: 0.1 becomes 100 and 2.5 becomes 2500.
    p.args.stableWindow = std::chrono::milliseconds(qRound64(s * 1000));
    return {};
}

QString setCertificate(Parse &p, const QString &value)
{
    // The upper limit is the largest number of twelve digits, the most wholeNumber() reads.
    // Whether such a record exists is not known yet at this point.
    const auto v = wholeNumber(value, 1, 999999999999);
    if (!v)
        return Cli::tr("--certificate \"%1\": expected a record's number (see records)")
            .arg(value.left(60));
    p.args.certificate = *v;
    return {};
}

QString setFrames(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 1, 1000000000);
    if (!v)
        return Cli::tr("--count \"%1\": expected a number of frames, 1 or more")
            .arg(value.left(60));
    p.args.frames = *v;
    return {};
}

QString setDuration(Parse &p, const QString &value)
{
    bool ok = false;
    const double s = value.toDouble(&ok);
    // The negated form refuses NaN as in setStableWindow. The upper limit is 365 days in seconds,
    // 365 * 86400.
    if (!ok || !(s > 0 && s <= 31'536'000))
        return Cli::tr("--duration \"%1\": expected seconds, such as 60 or 0.5")
            .arg(value.left(60));
    // A positive duration never becomes zero: 0.0001 s rounds to 0 ms and is raised to 1 ms, so a
    // tiny value still means a very short run.
    p.args.duration = std::chrono::milliseconds(qMax<qint64>(1, qRound64(s * 1000)));
    return {};
}

QString setPcap(Parse &p, const QString &value)
{
    if (value.isEmpty())
        return Cli::tr("--pcap needs a file name, or - for standard output");
    p.args.pcap = value;
    return {};
}

// Two outputs on standard output would interleave into neither.
QString checkMonitorOptions(const Arguments &args)
{
    // The rules below concern monitor alone. They have to wait until all options are applied,
    // since each one weighs several fields that may be typed in any order.
    if (args.command != Command::Monitor)
        return {};
    // The listener opens its line 8N1 and drives nothing: RS-485 mode would drive RTS.
    if (args.parity != QLatin1Char('N') || args.stopBits != 1)
        return Cli::tr("monitor: the listener hears 8N1 lines only; drop --parity and --stop");
    if (args.rs485.on())
        return Cli::tr("monitor: a listener drives nothing, and --rs485 drives RTS; drop it");
    // The capture, the CSV rows and the JSON lines can each claim standard output. The three tests
    // below cover each pair of them, so at most one claim is left when they have passed.
    const bool pcapOut = args.pcap == QLatin1String("-");
    const bool csvOut = args.csvLog == QLatin1String("-");
    if (pcapOut && args.json)
        return Cli::tr("monitor: --pcap - writes the capture alone to standard output; drop "
                       "--json, or give the capture a file");
    if (pcapOut && csvOut)
        return Cli::tr("monitor: --pcap - and --csv - both want standard output; give one a file");
    if (csvOut && args.json)
        return Cli::tr("monitor: --csv - and --json both want standard output; give the CSV a "
                       "file");
    if (!args.trace.isEmpty())
        return Cli::tr("monitor: --trace records what phcal-cli sends, and the monitor sends "
                       "nothing; --csv FILE keeps every frame heard");
    return {};
}

QString setImport(Parse &p, const QString &value)
{
    if (value.isEmpty())
        return Cli::tr("--import needs a file of records, or - for standard input");
    p.args.import = value;
    return {};
}

// A buffer's bottle value as the assistant knows one ("6.86"); none for another.
std::optional<double> bufferValue(const QString &text)
{
    // Compares the shown text and not the number, so another spelling of the same value, such as
    // "6.860" for "6.86", does not match. The number returned comes from the table, which lets
    // setLot compare nominal values with ==.
    for (const BufferTable::Buffer b : BufferTable::buffers())
        if (BufferTable::shown(BufferTable::nominal(b)) == text.trimmed())
            return BufferTable::nominal(b);
    return std::nullopt;
}

QString knownBuffers()
{
    QStringList known;
    for (const BufferTable::Buffer b : BufferTable::buffers())
        known << BufferTable::shown(BufferTable::nominal(b));
    return known.join(QStringLiteral(", "));
}

// For "9.18=B2207,2027-06-30" the sign is at 4 and the comma at 10, which gives buffer 9.18, lot
// "B2207" and expiry "2027-06-30". The last comma is the separator, so a lot may contain commas
// itself. A date already past is accepted here; --expired-reason deals with it.
QString setLot(Parse &p, const QString &value)
{
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    const qsizetype comma = value.lastIndexOf(QLatin1Char(','));
    const auto buffer = eq > 0 ? bufferValue(value.left(eq)) : std::nullopt;
    // Left empty when the comma is missing or stands before the sign, which the test below then
    // refuses together with a lot of blanks.
    const QString lot = comma > eq ? value.mid(eq + 1, comma - eq - 1).trimmed() : QString();
    const QString expiry = comma > eq ? value.mid(comma + 1).trimmed() : QString();
    // The length test goes with the date test because Qt's ISO reading can accept a date with more
    // text after it; ten characters leave room for YYYY-MM-DD and nothing else.
    if (!buffer || lot.isEmpty() || !QDate::fromString(expiry, Qt::ISODate).isValid() ||
        expiry.size() != 10)
        return Cli::tr("--lot \"%1\": expected BUFFER=LOT,YYYY-MM-DD, such as "
                       "9.18=B2207,2027-06-30 (buffers %2)")
            .arg(value.left(60), knownBuffers());
    if (const QString error = recordText("lot", lot); !error.isEmpty())
        return error;
    // Last wins for a buffer, as for every option.
    const double nominal = *buffer;
    // The exact comparison of doubles works because both numbers come from BufferTable::nominal()
    // and neither from typed text. Removing the earlier entry first keeps one lot per buffer.
    p.args.lots.removeIf([nominal](const auto &l) { return l.first == nominal; });
    p.args.lots.append({nominal, Arguments::Lot{lot, expiry}});
    return {};
}

QString setCheck(Parse &p, const QString &value)
{
    const auto buffer = bufferValue(value);
    if (!buffer)
        return Cli::tr("--check \"%1\": expected one of %2").arg(value.left(60), knownBuffers());
    p.args.check = *buffer;
    return {};
}

QString setAccept(Parse &p, const QString &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // Inclusive at both ends, and again negated so that "nan" is refused.
    if (!ok || !(v >= 0.001 && v <= 2))
        return Cli::tr("--accept \"%1\": expected a limit in pH, 0.001 to 2 (e.g. 0.05)")
            .arg(value.left(60));
    p.args.accept = v;
    return {};
}

QString setInterval(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 1, 3650);
    if (!v)
        return Cli::tr("--interval \"%1\": expected days, 1 to 3650").arg(value.left(60));
    p.args.interval = int(*v);
    return {};
}

QString setWithin(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 0, 36500);
    if (!v)
        return Cli::tr("--within \"%1\": expected days, 0 or more").arg(value.left(60));
    p.args.withinDays = int(*v);
    return {};
}

QString setCorrect(Parse &p, const QString &value)
{
    const auto v = wholeNumber(value, 1, 999999999999);
    if (!v)
        return Cli::tr("--correct \"%1\": expected a record's number (see records)")
            .arg(value.left(60));
    p.args.correct = *v;
    return {};
}

// A reason or note: kept in the record as typed, one line.
template <QString Arguments::*field> QString setReason(Parse &p, const QString &value)
{
    if (value.trimmed().isEmpty())
        return Cli::tr("a reason or note needs a text");
    // A text that is merely too long is let through, as a reason is not held to the length limit
    // of a tag or name. The other faults checkRecordText can report still refuse it.
    if (const RecordTextError e = checkRecordText(value.trimmed());
        !e.ok() && e.kind != RecordTextError::Kind::TooLong)
        return Cli::tr("\"%1\": %2").arg(value.left(60), e.describe());
    p.args.*field = value.trimmed();
    return {};
}

// Differs from setReason in having no refusal of its own for an empty text.
// checkCalibrationOptions asks whether a note was set, not whether it has text, so with --correct
// it counts as something to be corrected.
QString setNote(Parse &p, const QString &value)
{
    if (const RecordTextError e = checkRecordText(value.trimmed());
        !e.ok() && e.kind != RecordTextError::Kind::TooLong)
        return Cli::tr("--note \"%1\": %2").arg(value.left(60), e.describe());
    p.args.note = value.trimmed();
    return {};
}

QString setStore(Parse &p, const QString &value)
{
    if (value.isEmpty())
        return Cli::tr("--store needs the records database, e.g. calibration.sqlite");
    p.args.store = value;
    return {};
}

QString setOut(Parse &p, const QString &value)
{
    if (value.isEmpty())
        return Cli::tr("--out needs a file name, e.g. certificate.pdf");
    p.args.out = value;
    return {};
}

// What calibrate and records need beyond single options.
QString checkCalibrationOptions(Arguments &args, const QList<QPair<QString, QString>> &given)
{
    // Read from the options as typed, because address has a default and its value cannot tell
    // "--address 1" from no option at all. The result also goes out to the caller in addressGiven.
    for (const auto &[name, value] : given)
        if (name == QLatin1String("address"))
            args.addressGiven = true;
    // The address read goes to FA hex, whatever the window's address field holds.
    if (args.command == Command::ReadAddress && args.addressGiven)
        return Cli::tr("read-address asks whichever sensor is on the line (address FA hex) and "
                       "takes no --address; measure --address N tells whether N answers");
    if (args.command == Command::Calibrate && args.tag.isEmpty())
        return Cli::tr("calibrate needs --tag, the sensor's tag (e.g. --tag PH-101)");
    if (args.command == Command::Records) {
        if (args.json && args.csv)
            return Cli::tr("records: --json and --csv exclude each other");
        // The two sides differ exactly when one of the options is there without the other: an ID
        // without a file gives true != false, and both or neither give equal sides.
        if (args.certificate.has_value() != !args.out.isEmpty())
            return Cli::tr("records: --certificate ID and --out FILE go together");
        // The reason is asked for before the corrected fields are, so "--correct 5" by itself is
        // told about --reason first.
        if (args.correct && args.reason.isEmpty())
            return Cli::tr("records: --correct ID needs --reason, why it is corrected");
        if (args.correct && args.tag.isEmpty() && args.operatorName.isEmpty() && !args.note)
            return Cli::tr("records: --correct ID needs what is corrected: --tag, --operator or "
                           "--note");
        if (args.withinDays && !args.due)
            return Cli::tr("records: --within applies to --due");
        // An import stores records, and the options named here choose or print them, so the two
        // are refused together instead of one being silently ignored.
        if (!args.import.isEmpty() &&
            (args.csv || args.certificate || !args.tag.isEmpty() || args.addressGiven))
            return Cli::tr("records: --import FILE takes no --csv, --certificate, --tag or "
                           "--address");
    }
    return {};
}

// In the order of --help.
constexpr OptionSpec kOptions[] = {
    {"port", "COMn[=PATH]", kAll, setPort,
     "the port, COM1 to COM16 (default from comm.set); with\n"
     "=PATH, COMn stands for that device"},
    {"device", "PATH", kAll, setDevice,
     "the device of the chosen port, e.g. /dev/ttyUSB0; on the\n"
     "network rtu+tcp://HOST:PORT (a serial device server) or\n"
     "tcp://HOST[:PORT] (a Modbus TCP gateway, port 502)"},
    {"baud", "RATE", kAll, setBaud,
     "4800, 9600, 14400 or 19200 (default from comm.set); scan:\n"
     "all (default) or a list, such as 4800,9600"},
    {"parity", "N|E|O", kAll, setParity, "the line's parity: none (default), even or odd"},
    {"stop", "1|2", kAll, setStopBits, "the line's stop bits (default 1)"},
    {"rs485", "MODE", kAll, setRs485,
     "RS-485 direction control by the kernel: off (default: the\n"
     "device as it is), rts-on-send or rts-after-send, with\n"
     ",BEFORE_MS,AFTER_MS for RTS before and after sending; a\n"
     "device that refuses it is named, and the port still opens"},
    {"address", "N", kAll, setAddress,
     "the sensor's address, 1 to 247 (default 1); poll, health:\n"
     "a list, such as 1,2,17, queried in turn"},
    {"timeout", "MS", kAll, setTimeout,
     "wait this long for each reply beyond its time on the line\n"
     "(default 1000); scan waits as long as the line needs, see\n"
     "--allowance"},
    {"retries", "N", kAll, setRetries,
     "send a request again this many times when no reply comes\n"
     "(default 0)"},
    {"line-timing", "auto|on|off", kAll, setLineSetting<&Arguments::lineTiming>,
     "believe no reply sooner than it can cross the line (auto:\n"
     "on for UARTs such as ttyS, ttyUSB, ttyACM; off for\n"
     "pseudo-terminals and network ports)"},
    {"adapter-echo", "auto|on|off", kAll, setLineSetting<&Arguments::adapterEcho>,
     "skip a two-wire adapter's echo of each request (auto:\n"
     "learned from a read, one more before a write; on:\n"
     "expected before every reply)"},
    {"verbose", nullptr, kAll, setFlag<&Arguments::verbose>,
     "every request and reply in hexadecimal on stderr"},
    {"json", nullptr, kAll, setFlag<&Arguments::json>,
     "one JSON object per result line on stdout; a failure\n"
     "too: {\"error\": ..., \"exit\": N}"},
    {"trace", "FILE", kAll, setTrace,
     "every frame of the run with its time and verdict, as CSV\n"
     "(time,direction,latency_ms,bytes,verdict)"},
    {"help", nullptr, kAll, setFlag<&Arguments::help>, "this text", "h", true},
    {"version", nullptr, kAll, setFlag<&Arguments::version>, "the name and version of phcal-cli",
     nullptr, true},
    {"start", "N", kFieldReads, setStart, "start register, 0 to 255 (default 0)"},
    {"function", "N", kFieldReads, setFunction, "a read function code, 1 to 4 (default 3)"},
    {"registers", "N", kMeasurements, setRegisters, "register count, 1 to 7 (default 2)"},
    {"period", "MS", kPolling, setText<&Arguments::period>,
     "polling period, 50 to 60000 (default 1000)"},
    {"count", "N", kPolling, setPolls, "stop after N queries"},
    {"window", "S", kPolling, setHealthWindow,
     "the span the health diagnosis judges, besides the whole run\n"
     "(default 300)"},
    {"reconnect-for", "S", kPoll, setReconnectFor,
     "on a network port, reconnect for up to S seconds after the\n"
     "connection is lost, every query a none row meanwhile\n"
     "(default 30; 0: end at once, exit 4)"},
    {"health", nullptr, kPoll, setFlag<&Arguments::health>,
     "at the end, the health of each sensor's line, as health\n"
     "prints it (on stderr; with --json on stdout)"},
    {"csv", "FILE", kPoll, setCsvLog,
     "the data log, a row a query, as the window writes it (-:\n"
     "stdout, instead of the result lines)"},
    {"duration", "S", kHealth, setDuration, "how long to poll, in seconds (default 60)"},
    {"address-read", nullptr, kHealth, setFlag<&Arguments::addressReads>,
     "first ask the address read (to FA, which every sensor\n"
     "answers) five times: two sensors on the line answer together"},
    {"from", "N", kScan, setScanAddress<&Arguments::scanFrom>,
     "the first address swept (default 1)"},
    {"to", "N", kScan, setScanAddress<&Arguments::scanTo>,
     "the last address swept, up to 247 (default 35)"},
    {"allowance", "MS", kScan, setAllowance,
     "the sensor's time to turn round, added to each probe's\n"
     "time on the line (default 20)"},
    {"thorough", nullptr, kScan, setFlag<&Arguments::thorough>,
     "sweep every address at every rate, for sensors that do not\n"
     "answer the address read"},
    {"no-verify", nullptr, kWriteCoef, setFlag<&Arguments::noVerify>,
     "do not read the coefficient back after writing it"},
    {"vh", "PH", kComputeCoef, setText<&Arguments::vh>, "pH of the alkaline buffer (default 9.18)"},
    {"vl", "PH", kComputeCoef, setText<&Arguments::vl>, "pH of the acid buffer (default 4.01)"},
    {"store", "PATH", kTagged, setStore,
     "the records database (default: calibration.sqlite in phcal's\n"
     "data folder)"},
    {"tag", "T", kTagged, setTag,
     "the sensor's tag (calibrate: required; records: only\nthis tag)"},
    {"operator", "NAME", kTagged, setOperator,
     "who calibrates, for the record (records --correct: the\ncorrected name)"},
    {"note", "TEXT", kTagged, setNote, "the record's note (records --correct: the corrected note)"},
    {"pair", "ALK/ACID", kCalibrate, setPair,
     "the buffer pair: 9.18/4.01 (default), 10.01/4.01, 9.18/6.86\nor 6.86/4.01"},
    {"lot", "BUF=LOT,DATE", kCalibrate, setLot,
     "a buffer's lot and expiry date, such as 9.18=B2207,2027-06-30\n"
     "(once per buffer; one not given is recorded as not recorded)"},
    {"check", "PH", kCalibrate, setCheck,
     "the buffer of the check after the write (default 6.86, or\n7.00 with a pair that uses 6.86)"},
    {"accept", "PH", kCalibrate, setAccept,
     "the acceptance limit, either side (default the tag's last,\nelse 0.05)"},
    {"interval", "DAYS", kCalibrate, setInterval,
     "days until the next calibration is due (default the tag's\nlast, else 180)"},
    {"expired-reason", "TEXT", kCalibrate, setReason<&Arguments::expiredReason>,
     "use a buffer past its expiry date, for this reason (kept in\nthe record; --yes never does)"},
    {"no-wait", nullptr, kCalibrate, setFlag<&Arguments::noWait>,
     "take each point at its first reading, stable or not"},
    {"yes", nullptr, kCalibrate, setFlag<&Arguments::yes>, "answer every question with yes"},
    {"sample-ms", "MS", kCalibrate, setSamplePeriod,
     "one raw reading and temperature every MS (default 1000)"},
    {"stable-window", "S", kCalibrate, setStableWindow,
     "stable: spread <= 3 and slope <= 2/min over S seconds\n(default 30)"},
    {"csv", nullptr, kRecords, setFlag<&Arguments::csv>, "the records as CSV with a header row"},
    {"certificate", "ID", kRecords, setCertificate, "write the certificate of record ID"},
    {"out", "FILE", kRecords, setOut, "the certificate's PDF file"},
    {"verify", nullptr, kRecords, setFlag<&Arguments::verify>,
     "walk the chain of hashes: whole, or the first record that\ndoes not match (exit 6)"},
    {"head", nullptr, kRecords, setFlag<&Arguments::head>,
     "the last record's number and hash, to keep elsewhere"},
    {"due", nullptr, kRecords, setFlag<&Arguments::due>,
     "each tag's last calibration, verdict and due date, overdue\nfirst"},
    {"within", "DAYS", kRecords, setWithin, "--due: only tags due within DAYS (overdue too)"},
    {"history", nullptr, kRecords, setFlag<&Arguments::history>,
     "list corrected records too, each after its correction"},
    {"correct", "ID", kRecords, setCorrect,
     "store a correction of record ID with --reason and the\ncorrected --tag, --operator or "
     "--note"},
    {"reason", "TEXT", kRecords, setReason<&Arguments::reason>, "why a correction is made"},
    {"schema-sql", nullptr, kRecords, setFlag<&Arguments::schemaSql>,
     "the SQL that makes a shared PostgreSQL store: tables,\ntriggers, the technicians' role"},
    {"migrate", nullptr, kRecords, setFlag<&Arguments::migrate>,
     "bring the records database's schema up to date (its owner)"},
    {"import", "FILE", kRecords, setImport,
     "store the records of FILE (CSV or JSON lines, as records or\n"
     "calibrate print them; -: standard input), times and flags as\n"
     "they are; one already stored is not stored twice"},
    {"count", "N", kMonitor, setFrames, "stop after N frames"},
    {"duration", "S", kMonitor, setDuration, "stop after S seconds"},
    {"csv", "FILE", kMonitor, setCsvLog,
     "every frame as a CSV row, appended to a file of the same\n"
     "header (-: stdout, instead of the lines)"},
    {"pcap", "FILE|-", kMonitor, setPcap,
     "every frame as a packet for Wireshark (link type 147, USER0;\n"
     "-: stdout, the capture alone: | wireshark -k -i -)"},
};

bool belongs(const OptionSpec &spec, Command c)
{
    // The first place decides: None there means the list is empty and the option belongs to all
    // subcommands.
    if (spec.commands[0] == Command::None)
        return true;
    // The unused places of a shorter list hold None, so c must be a real subcommand; None would
    // match any list with a place to spare. parseArguments and optionOnLine() call this only once
    // a subcommand is known.
    for (Command x : spec.commands)
        if (x == c)
            return true;
    return false;
}

// Any option of the name: enough to know whether it takes a value.
const OptionSpec *findOption(QStringView name)
{
    // Returns the first entry in table order. For csv that is the one of poll, which takes a file,
    // although the csv of records takes no value; optionOnLine() exists to settle such cases
    // first.
    for (const OptionSpec &spec : kOptions)
        if (name == QLatin1String(spec.name))
            return &spec;
    return nullptr;
}

// The option of the name that belongs to the subcommand.
const OptionSpec *optionFor(QStringView name, Command c)
{
    for (const OptionSpec &spec : kOptions)
        if (name == QLatin1String(spec.name) && belongs(spec, c))
            return &spec;
    return nullptr;
}

// The option of the name as the line means it, where subcommands take options of one name
// differently (records --csv, poll --csv FILE): that of the subcommand given so far, or else of
// the first one named further on.
const OptionSpec *optionOnLine(QStringView name, Command given, const QStringList &args,
                               qsizetype next)
{
    // Looks ahead only while no subcommand has been met, and stops at the first one found. In
    // "--csv records" this finds records, whose --csv has no value, so "records" is left to be
    // read as the subcommand. In "--csv log.csv poll" it finds poll, and "log.csv" becomes the
    // value.
    for (qsizetype i = next; given == Command::None && i < args.size(); ++i)
        for (const CommandSpec &spec : kCommands)
            if (args[i] == QLatin1String(spec.name))
                given = spec.command;
    // An option that does not belong to the subcommand still falls through to findOption(), so it
    // is read in full here and parseArguments can later say which subcommands it applies to,
    // instead of calling it unknown.
    if (given != Command::None)
        if (const OptionSpec *spec = optionFor(name, given))
            return spec;
    return findOption(name);
}

// "measure, poll and scan": the subcommands the options of that name belong to.
QString subcommandsOf(QStringView name)
{
    // Collects over all entries of the name: csv gives "poll, records and monitor". An option of
    // all subcommands would give an empty text, but the error that uses this cannot arise for one.
    QStringList names;
    for (const OptionSpec &spec : kOptions) {
        if (name != QLatin1String(spec.name))
            continue;
        for (Command c : spec.commands)
            if (c != Command::None && !names.contains(commandName(c)))
                names << commandName(c);
    }
    // With one name there is nothing to join by "and"; with none, last() would have no element to
    // return.
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.last();
}

const CommandSpec &commandSpec(Command command)
{
    for (const CommandSpec &spec : kCommands)
        if (spec.command == command)
            return spec;
    // Reaching this is undefined behaviour, so a caller must not pass None or a subcommand without
    // an entry. parseArguments has refused a line without a subcommand by the time it asks.
    Q_UNREACHABLE();
}

QStringList operandNames(const CommandSpec &spec)
{
    // Skipping empty parts makes "" give no names; otherwise the split would return one empty
    // string, and a subcommand without operands would demand one.
    return QString::fromLatin1(spec.operands).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "read-point 1|2", as the usage line of an error and --help show it.
QString usage(const CommandSpec &spec)
{
    const QString name = QLatin1String(spec.name);
    // The first character is tested, since operands is an empty string and not nullptr for a
    // subcommand that takes none; it avoids a trailing blank.
    return *spec.operands ? name + QLatin1Char(' ') + QLatin1String(spec.operands) : name;
}

// Where the first sequence that is not well-formed UTF-8 starts (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF, none cut short), or -1.
qsizetype firstInvalidUtf8(const QByteArray &bytes)
{
    // Read as unsigned, since plain char may be signed and bytes from 0x80 up would then compare
    // as negative.
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = b[i];
        int follow = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the range of the first continuation byte
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out of the two-byte leads: they could only encode values below 0x80,
        // which one byte already holds.
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            // After E0 a byte below A0 would be an overlong form of a shorter sequence; after ED a
            // byte above 9F would start a surrogate.
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            // The same for four bytes: after F0 a byte below 90 is overlong, and after F4 a byte
            // above 8F goes past U+10FFFF.
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Reached by a continuation byte with no lead before it, by C0 and C1, and by F5 to
            // FF.
            return i;
        }
        for (int k = 1; k <= follow; ++k) {
            // The length is tested first, so a sequence cut short at the end is reported without
            // reading past it. The position returned is that of the lead byte: E2 82 at the end of
            // the text gives the place of E2, while E2 82 AC passes and moves on by three.
            if (i + k >= n || b[i + k] < (k == 1 ? lo : 0x80) || b[i + k] > (k == 1 ? hi : 0xBF))
                return i;
        }
        i += follow + 1;
    }
    return -1;
}

// "-5", "-.5": an operand (write-coef -0.01), not an option.
bool looksNegativeNumber(const QString &token)
{
    // Just the first two characters are looked at, so "-5x" counts as an operand too and is left
    // to the operand's own check. A lone "-" is too short and is dealt with by the caller.
    return token.size() >= 2 && token[0] == QLatin1Char('-') &&
           (token[1].isDigit() || token[1] == QLatin1Char('.'));
}

ParseResult fail(const QString &error)
{
    // The arguments in the result are the defaults, not what was parsed up to the error, so a
    // caller has to look at error before it uses args.
    ParseResult r;
    r.error = error;
    // A quoted token may hold a line break or another control character: keep it one line.
    for (QChar &ch : r.error)
        if (ch.category() == QChar::Other_Control)
            ch = QLatin1Char('?');
    return r;
}

// write-coef VALUE: a coefficient the sensor holds as a positive scaling. The window sends
// anything in its range, wrapping a negative value by 65536; a script gets the refusal instead.
QString checkHoldable(const QString &value)
{
    const std::optional<double> typed = fieldNumber(value);
    // Two cases return empty, that is no objection, although the value is bad: the window's own
    // check refuses them later, and its message is the one to be shown.
    if (!typed)
        return {}; // the window's own message says it
    const std::optional<quint16> word = Calibration::parameterWord(value);
    if (!word)
        return {}; // beyond 655.35 the window refuses it with its own message
    // Shown in both refusals so the user sees what the value would have turned into. With two
    // decimals and the wrap by 65536, -0.01 is -1 hundredth, which goes out as 65535 and reads
    // back as 655.35.
    const QString sent = Cli::tr("the window would send word %1, read back as %2")
                             .arg(*word)
                             .arg(Reading::fixedPoint(*word, 2));
    const QString quoted = value.trimmed().left(60);
    // Tested before the zero word, so a tiny negative value is called negative and not rounded
    // away. The sign has to come from the typed number, as the word is unsigned and has lost it.
    if (*typed < 0)
        return Cli::tr("write-coef %1: a negative coefficient is no scaling the sensor can hold "
                       "(%2); give a value from 0.01 to 655.35")
            .arg(quoted, sent);
    // Catches 0 itself and positive values too small for two decimals, such as 0.004.
    if (*word == 0)
        return Cli::tr("write-coef %1: rounds to word 0, no scaling at all (%2); give a value "
                       "from 0.01 to 655.35")
            .arg(quoted, sent);
    return {};
}

// Takes the operands into the arguments; returns an error, or empty.
QString setOperands(Arguments &out, const QStringList &operands)
{
    // Indexes the operands without testing their number: parseArguments has already compared it
    // with the subcommand's entry. Apart from the point, the values stay text as typed.
    switch (out.command) {
    case Command::ReadPoint:
        if (operands[0] != QLatin1String("1") && operands[0] != QLatin1String("2"))
            return Cli::tr("read-point \"%1\": the point is 1 (alkaline) or 2 (acid)")
                .arg(operands[0].left(60));
        out.point = operands[0].toInt();
        break;
    case Command::WriteCoef:
        if (const QString error = checkHoldable(operands[0]); !error.isEmpty())
            return error;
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
    // The subcommands without operands, whose list is empty here.
    default:
        break;
    }
    return {};
}

// One entry of --help: the name column, then the text, its further lines indented under it.
void addHelpEntry(QString &text, const QString &name, const char *help)
{
    // 26 is the two leading blanks, the name column of 22 and the two blanks after it, so further
    // lines start under the first one. The three numbers have to change together.
    const QString indent(26, QLatin1Char(' '));
    // A negative width pads on the right. A name longer than 22 characters, such as "--line-timing
    // auto|on|off" with 25, is not cut: it pushes its first line of text to the right while the
    // further lines keep their column.
    text += QStringLiteral("  %1  ").arg(name, -22);
    text += QString::fromUtf8(help).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent);
    text += QLatin1Char('\n');
}

} // namespace

// Takes bytes because the fault can no longer be located once they are decoded: QString::fromUtf8
// puts replacement characters in place of bad bytes. The first bad argument ends the search.
QString checkEncoding(const QList<QByteArray> &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QByteArray &a = args[i];
        // The argument is counted from 1 in the message, the byte from 0. The byte is printed as
        // two hexadecimal digits.
        if (const qsizetype at = firstInvalidUtf8(a); at >= 0)
            return Cli::tr("argument %1 \"%2\" is not UTF-8 from byte %3 (0x%4) on; give it in "
                           "UTF-8")
                .arg(QString::number(i + 1), QString::fromUtf8(a.left(60)), QString::number(at),
                     QString::number(quint8(a[at]), 16)
                         .toUpper()
                         .rightJustified(2, QLatin1Char('0')));
    }
    return {};
}

// Finds out without a parse whether output should be JSON, so it can also answer for a line that
// parseArguments refuses. It knows nothing of subcommands and goes by the spelling of the tokens,
// up to "--".
bool jsonAsked(const QStringList &args)
{
    bool json = false;
    for (qsizetype i = 0; i < args.size() && args[i] != QLatin1String("--"); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--json"))
            json = true;
        // A stream on standard output (a CSV log, a certificate, a capture) takes no JSON.
        const bool named = a == QLatin1String("--csv") || a == QLatin1String("--out") ||
                           a == QLatin1String("--pcap");
        // Covers both spellings, "--csv FILE" and "--csv=FILE". section() from field 1 returns
        // everything after the first sign, so a file name may contain one too. It stays empty for
        // other tokens and for an option at the end of the line.
        const QString value = named && i + 1 < args.size() ? args[i + 1]
                              : a.startsWith(QLatin1String("--csv=")) ||
                                      a.startsWith(QLatin1String("--out=")) ||
                                      a.startsWith(QLatin1String("--pcap="))
                                  ? a.section(QLatin1Char('='), 1)
                                  : QString();
        // Ends the search with false wherever --json stands on the line, since the stream has
        // standard output to itself.
        if (!value.isEmpty() && standardDescriptor(value) == 1)
            return false;
    }
    return json;
}

QString commandName(Command command)
{
    for (const CommandSpec &spec : kCommands)
        if (spec.command == command)
            return QLatin1String(spec.name);
    // None has no entry and gives an empty name, where commandSpec() must not be asked about it.
    return {};
}

ParseResult parseArguments(const QStringList &args)
{
    Parse p;
    QStringList operands;
    // (name, value) in order; applied once the subcommand is known.
    QList<QPair<QString, QString>> given;
    // Set by the first "--"; from then on tokens such as "--json" or a second "--" are operands.
    bool optionsEnded = false;

    // An option that answers by itself (--help, --version) wins over everything else on the
    // line, errors included; of two, the first.
    for (const QString &token : args) {
        if (token == QLatin1String("--"))
            break;
        for (const OptionSpec &spec : kOptions) {
            if (spec.alone && (token == QStringLiteral("--") + QLatin1String(spec.name) ||
                               (spec.shortName &&
                                token == QStringLiteral("-") + QLatin1String(spec.shortName)))) {
                // Can run without a subcommand because setFlag does not read one. The result holds
                // this flag and otherwise defaults, with no subcommand set, so the caller has to
                // look at help and version first.
                spec.apply(p, {});
                return ParseResult{p.args, {}};
            }
        }
    }

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &token = args[i];
        // Four things make a token no option: "--" came before it, it has no leading dash, it is a
        // lone "-", or it looks like a negative number, as in "write-coef -0.01".
        const bool isOption = !optionsEnded && token.startsWith(QLatin1Char('-')) &&
                              token.size() > 1 && !looksNegativeNumber(token);
        if (!isOption) {
            // The first token that is no option has to be the subcommand, and this also holds
            // after "--". The operands follow it, with options allowed in between.
            if (p.args.command == Command::None) {
                for (const CommandSpec &spec : kCommands)
                    if (token == QLatin1String(spec.name))
                        p.args.command = spec.command;
                if (p.args.command == Command::None)
                    return fail(
                        Cli::tr("unknown subcommand \"%1\" (see --help)").arg(token.left(60)));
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
            return fail(Cli::tr("unknown option \"%1\" (see --help)").arg(token.left(60)));

        // Split at the first sign, so "--port=COM3=/dev/ttyUSB0" gives the name "port" and the
        // value "COM3=/dev/ttyUSB0".
        const QStringView body = QStringView(token).mid(2);
        const qsizetype eq = body.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? body : body.left(eq)).toString();
        // The entry found here serves to decide about the value and is then dropped. With no
        // subcommand yet it may be the wrong one of two that share a name, so the third pass looks
        // the option up again.
        const OptionSpec *spec = optionOnLine(name, p.args.command, args, i + 1);
        if (!spec)
            return fail(Cli::tr("unknown option \"--%1\" (see --help)").arg(name.left(60)));
        QString value;
        if (spec->value) {
            if (eq >= 0) {
                value = body.mid(eq + 1).toString();
            } else if (i + 1 < args.size()) {
                // The next token is taken whatever it looks like, so "--count -5" hands "-5" to
                // the setter, which refuses it with the range in its message. The increment keeps
                // the loop from reading that token again.
                value = args[++i];
            } else {
                return fail(Cli::tr("--%1 needs a value").arg(name));
            }
        } else if (eq >= 0) {
            return fail(Cli::tr("--%1 takes no value").arg(name));
        }
        // Setters do not run yet: "--address 1,2 poll" is valid, but that shows only when poll has
        // been read.
        given.append({name, value});
    }

    if (p.args.command == Command::None)
        return fail(Cli::tr("no subcommand given (see --help)"));

    for (const auto &[name, value] : given) {
        // Cannot be null for an unknown name, as the second pass has refused those; null means the
        // option exists but belongs to other subcommands.
        const OptionSpec *spec = optionFor(name, p.args.command);
        if (!spec)
            return fail(Cli::tr("--%1 applies to %2 only").arg(name, subcommandsOf(name)));
        if (const QString error = spec->apply(p, value); !error.isEmpty())
            return fail(error);
    }
    // Compares the values in force after the defaults: with the default last address of 35 that
    // --help states, "--from 40" by itself is refused. Equal ends are allowed and sweep one
    // address.
    if (p.args.command == Command::Scan && p.args.scanFrom > p.args.scanTo)
        return fail(Cli::tr("--from %1 is after --to %2").arg(p.args.scanFrom).arg(p.args.scanTo));

    // Runs before the operands are looked at, so a line with both faults reports the one in its
    // options.
    if (const QString error = checkCalibrationOptions(p.args, given); !error.isEmpty())
        return fail(error);
    if (const QString error = checkMonitorOptions(p.args); !error.isEmpty())
        return fail(error);

    const CommandSpec &command = commandSpec(p.args.command);
    const qsizetype wanted = operandNames(command).size();
    const QString name = QLatin1String(command.name);
    // For "read-point 1 2" one operand is wanted, so operands[1], the "2", is the first surplus
    // one and is named in the message.
    if (operands.size() > wanted)
        return fail(QStringLiteral("%1: unexpected \"%2\" (usage: %3)")
                        .arg(name, operands[wanted].left(60), usage(command)));
    if (operands.size() < wanted)
        return fail(QStringLiteral("%1: missing operand (usage: %2)").arg(name, usage(command)));
    // Must come after both tests of the number, as setOperands() indexes the list directly.
    if (const QString error = setOperands(p.args, operands); !error.isEmpty())
        return fail(error);
    return ParseResult{p.args, {}};
}

// The entries come from kCommands and kOptions, so a new row there shows up without a change here.
// The head and the closing notes are plain text and have to be edited by hand.
QString helpText()
{
    QString text = QStringLiteral("Usage: phcal-cli SUBCOMMAND [OPTIONS] [OPERANDS]\n"
                                  "Queries, calibrates and re-addresses a QK4470N pH sensor "
                                  "over Modbus RTU, with the\n"
                                  "same commands, checks and messages as the phcal window.\n"
                                  "\n"
                                  "Subcommands:\n");
    for (const CommandSpec &spec : kCommands)
        addHelpEntry(text, usage(spec), spec.help);

    text += QStringLiteral("\nOptions (before or after the subcommand; --opt "
                           "VALUE or --opt=VALUE):\n");
    // The options of all subcommands first, then one group under each list of subcommands.
    const Commands *group = &kAll;
    // A heading is printed each time the list differs from that of the entry before. The arrays
    // are compared by content, so two constants with equal lists share a heading, and the options
    // of all subcommands at the start get none.
    for (const OptionSpec &spec : kOptions) {
        if (spec.commands != *group) {
            // Points into kOptions, which lives as long as the program, so it stays valid after
            // the loop has moved on.
            group = &spec.commands;
            QStringList names;
            for (Command c : spec.commands)
                if (c != Command::None)
                    names << commandName(c);
            text += QStringLiteral("  ") + names.join(QStringLiteral(", ")) + QLatin1Char(':') +
                    QLatin1Char('\n');
        }
        QString name = QStringLiteral("--") + QLatin1String(spec.name);
        if (spec.value)
            name += QLatin1Char(' ') + QLatin1String(spec.value);
        if (spec.shortName)
            name += QStringLiteral(", -") + QLatin1String(spec.shortName);
        addHelpEntry(text, name, spec.help);
    }

    // The statuses are not taken from any table, so a new or changed one has to be written here as
    // well.
    text += QStringLiteral("\n"
                           "An operand such as -5 is taken as a number, not an option; "
                           "-- ends the options.\n"
                           "\n"
                           "Exit status:\n"
                           "  0  success\n"
                           "  2  bad usage, or a field the window refuses (its "
                           "message is on stderr)\n"
                           "  3  no sound reply within the timeout (after the retries), "
                           "or a written\n"
                           "     coefficient that does not read back, or no sensor found by "
                           "scan\n"
                           "  4  the port cannot be opened: missing, busy, or no "
                           "permission (dialout group);\n"
                           "     or a file or standard output cannot be written\n"
                           "  5  the sensor answered with a Modbus exception\n"
                           "  6  calibrate: the record could not be stored (it goes to "
                           "stdout, for\n"
                           "     records --import); records: the records database cannot "
                           "be read\n"
                           "  7  calibrate: stopped by a question answered no, Ctrl-C, or "
                           "the end of the\n"
                           "     input before a point was taken\n"
                           "  8  health: the diagnosis found a fault on a sensor's line\n"
                           "  70 a fault of phcal-cli itself\n");
    return text;
}
