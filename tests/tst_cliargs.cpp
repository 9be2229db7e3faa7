/*
 * Drives the command-line parser of phcal-cli with tables of argument lists and checks what comes
 * back, then checks the texts and defaults that go with it. An accepted line is parsed, flattened
 * by summary() into one string and compared whole; a refused line must give no arguments and an
 * error holding the row's words. The help and version tests look at the two flags that stand in
 * for a subcommand, and a seeded random run checks that the parser gives either arguments or an
 * error. The last tests leave the parser: one raises message boxes on a headless form and checks
 * hint and exit code, the other checks the port and rate taken from saved settings.
 */
#include "cli/arguments.h"
#include "cli/hints.h"
#include "features/form/headlessform.h"
#include "features/form/startup.h"

#include <QRandomGenerator>
#include <QTest>

// The command line of phcal-cli: every accepted line in one compact form, every refused
// line with the words of its error.
class TstCliArgs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in this order and calls a slot once for each row of the slot
    // with the same name plus _data. A renamed pair must keep that suffix, or the test loses its
    // rows and QFETCH fails. anyInputGivesArgumentsOrError() has no table and runs once.
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void help_data();
    void help();
    void helpLines_data();
    void helpLines();
    void version_data();
    void version();
    void anyInputGivesArgumentsOrError();
    void hints_data();
    void hints();
    void portDefaults_data();
    void portDefaults();
};

namespace {

// Everything a subcommand is run with, in one line, so a table row states it all.
QString summary(const Arguments &a)
{
    // The order of the parts is fixed and the rows of accepted_data() are written in it, so moving
    // a line here breaks their expected texts. Optional parts appear only when set, which means a
    // row that leaves one out also asserts that it is unset.
    QStringList s{commandName(a.command)};
    // The test is for presence, not for a non-zero number; the value is read only after it.
    if (a.port)
        s << QStringLiteral("port=%1").arg(*a.port);
    // Several mappings are joined with a semicolon, in the order the parser kept them.
    if (!a.portMappings.isEmpty())
        s << QStringLiteral("map=") + a.portMappings.join(QLatin1Char(';'));
    if (!a.device.isEmpty())
        s << QStringLiteral("device=") + a.device;
    if (a.baud)
        s << QStringLiteral("baud=%1").arg(*a.baud);
    // These four are printed for every subcommand, even one that refuses the options, such as
    // compute-coef. They are texts, so a row compares what was typed, not a converted number.
    s << QStringLiteral("address=") + a.address << QStringLiteral("start=") + a.start
      << QStringLiteral("registers=") + a.registers << QStringLiteral("function=") + a.function;
    const auto numbers = [](const QList<int> &list) {
        QStringList n;
        for (int v : list)
            n << QString::number(v);
        return n.join(QLatin1Char(','));
    };
    // Filled by an address list such as 1,2,17, and printed in addition to the single address
    // above.
    if (!a.addresses.isEmpty())
        s << QStringLiteral("addresses=") + numbers(a.addresses);
    // The sweep fields are shown for scan alone, so the rows of other subcommands say nothing
    // about them.
    if (a.command == Command::Scan) {
        s << QStringLiteral("rates=") + numbers(a.scanRates)
          << QStringLiteral("from=%1 to=%2").arg(a.scanFrom).arg(a.scanTo)
          << QStringLiteral("allowance=%1").arg(a.allowance.count());
        if (a.thorough)
            s << QStringLiteral("thorough");
    }
    // The default 8N1 stays silent. One differing part is enough to print both, so --stop 2 by
    // itself would read framing=8N2.
    if (a.parity != QLatin1Char('N') || a.stopBits != 1)
        s << QStringLiteral("framing=8%1%2").arg(a.parity).arg(a.stopBits);
    if (a.rs485.on())
        s << QStringLiteral("rs485=") + rs485Name(a.rs485);
    // Both subcommands query repeatedly, so both show the period, kept as typed, and the number of
    // queries.
    if (a.command == Command::Poll || a.command == Command::Health) {
        s << QStringLiteral("period=") + a.period;
        s << QStringLiteral("polls=") +
                 (a.polls ? QString::number(*a.polls) : QStringLiteral("unlimited"));
    }
    // This is the flag of poll --health. The health subcommand leaves it unset, so its rows carry
    // no separate word for it.
    if (a.health)
        s << QStringLiteral("health");
    // The count is in milliseconds and is shown in seconds: --duration 10 is held as 10000 and
    // prints 10. An unset duration prints 60 from the literal here, so a row with duration=60 and
    // no option shows that the parser left the field empty.
    if (a.command == Command::Health)
        s << QStringLiteral("duration=") + (a.duration
                                                ? QString::number(a.duration->count() / 1000.0)
                                                : QStringLiteral("60"));
    // The window counts in seconds and matters in both ways of judging health, the subcommand and
    // the flag of poll.
    if (a.command == Command::Health || a.health)
        s << QStringLiteral("window=%1").arg(a.healthWindow.count());
    if (a.addressReads)
        s << QStringLiteral("address-read");
    // Operands and buffer values stay texts, so 4.00 keeps its zeros in the comparison.
    if (a.command == Command::ComputeCoef)
        s << QStringLiteral("a=") + a.a << QStringLiteral("b=") + a.b
          << QStringLiteral("vh=") + a.vh << QStringLiteral("vl=") + a.vl;
    if (a.command == Command::ReadPoint)
        s << QStringLiteral("point=%1").arg(a.point);
    if (a.command == Command::WriteCoef)
        s << QStringLiteral("value=") + a.value;
    if (a.command == Command::ChangeAddress)
        s << QStringLiteral("from=") + a.from << QStringLiteral("to=") + a.to;
    // These close the line for every subcommand; only the two flags may follow, verbose before
    // json whatever order they were typed in.
    s << QStringLiteral("timeout=%1").arg(a.timeout.count())
      << QStringLiteral("retries=%1").arg(a.retries);
    if (a.verbose)
        s << QStringLiteral("verbose");
    if (a.json)
        s << QStringLiteral("json");
    return s.join(QLatin1Char(' '));
}

// Must match the spelling and order of the four fields summary() always prints. Rows that change
// one of them write all four out instead.
const QString kDefaults = QStringLiteral("address=1 start=0 registers=2 function=3");

} // namespace

void TstCliArgs::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // Short names for the two runs of defaults that nearly every row repeats: d goes after the
    // port, device and baud parts, t before the flags.
    const QString d = kDefaults;
    const QString t = QStringLiteral("timeout=1000 retries=0");

    QTest::newRow("measure alone") << QStringList{"measure"} << "measure " + d + " " + t;
    // An option may stand on either side of the subcommand; this row and the next expect the same
    // result.
    QTest::newRow("common option before") << QStringList{"--device", "/dev/ttyUSB0", "measure"}
                                          << "measure device=/dev/ttyUSB0 " + d + " " + t;
    QTest::newRow("common option after") << QStringList{"measure", "--device", "/dev/ttyUSB0"}
                                         << "measure device=/dev/ttyUSB0 " + d + " " + t;
    // The equals form and the separate form of a value mean the same, and the first equals sign
    // ends the option's name.
    QTest::newRow("equals form") << QStringList{"--device=/dev/pts/3", "measure", "--baud=9600"}
                                 << "measure device=/dev/pts/3 baud=9600 " + d + " " + t;
    QTest::newRow("measurement fields")
        << QStringList{"measure",     "--address", "7",          "--start", "2",
                       "--registers", "4",         "--function", "4"}
        << "measure address=7 start=2 registers=4 function=4 " + t;
    // 247 and 255 are the highest address and start the parser takes, 1 the lowest function.
    // refused_data() holds the values just past them, 248 and 256.
    QTest::newRow("fields at the ends of their ranges")
        << QStringList{"measure", "--address", "247", "--start", "255", "--function", "1"}
        << "measure address=247 start=255 registers=2 function=1 " + t;
    QTest::newRow("registers spelled out")
        << QStringList{"measure", "--registers", "7"}
        << "measure address=1 start=0 registers=7 function=3 " + t;
    QTest::newRow("device server") << QStringList{"measure", "--device", "rtu+tcp://127.0.0.1:4001"}
                                   << "measure device=rtu+tcp://127.0.0.1:4001 " + d + " " + t;
    QTest::newRow("gateway mapped to a port")
        << QStringList{"--port", "COM2=tcp://127.0.0.1", "read-address"}
        << "read-address port=2 map=COM2=tcp://127.0.0.1 " + d + " " + t;
    QTest::newRow("port number") << QStringList{"--port", "COM3", "read-coef"}
                                 << "read-coef port=3 " + d + " " + t;
    // The COM prefix is matched without regard to case, and 16 is the last port of the list.
    QTest::newRow("port lower case")
        << QStringList{"read-coef", "--port", "com16"} << "read-coef port=16 " + d + " " + t;
    // A mapping does two things at once: it records the path for COM2 and selects port 2.
    QTest::newRow("port mapping chooses the port")
        << QStringList{"--port", "COM2=/dev/ttyUSB1", "read-address"}
        << "read-address port=2 map=COM2=/dev/ttyUSB1 " + d + " " + t;
    // The selected port is overwritten by each --port, giving 2, then 5, then 9, while the
    // mappings pile up. COM9 carries no path, so it adds none and removes none.
    QTest::newRow("last port wins, mappings add up")
        << QStringList{"--port", "COM2=/dev/a", "--port", "COM5=/dev/b",
                       "--port", "COM9",        "measure"}
        << "measure port=9 map=COM2=/dev/a;COM5=/dev/b " + d + " " + t;
    // One row for each rate the sensor offers.
    for (const char *rate : {"4800", "9600", "14400", "19200"})
        QTest::newRow(qPrintable(QStringLiteral("baud %1").arg(QLatin1String(rate))))
            << QStringList{"measure", "--baud", rate}
            << QStringLiteral("measure baud=%1 ").arg(QLatin1String(rate)) + d + " " + t;
    QTest::newRow("timeout and retries")
        << QStringList{"measure", "--timeout", "250", "--retries", "3"}
        << "measure " + d + " timeout=250 retries=3";
    QTest::newRow("flags") << QStringList{"--json", "measure", "--verbose"}
                           << "measure " + d + " " + t + " verbose json";
    // --count sets the number of queries and --registers the length of each one; the two must not
    // be mixed up, so the row gives them different values.
    QTest::newRow("poll: count is queries")
        << QStringList{"poll", "--period", "50", "--count", "5", "--registers", "4"}
        << "poll address=1 start=0 registers=4 function=3 period=50 polls=5 " + t;
    QTest::newRow("poll until interrupted")
        << QStringList{"poll"} << "poll " + d + " period=1000 polls=unlimited " + t;
    // The help gives 50 as the shortest period, yet 49.9 passes here, because the parser keeps the
    // text and leaves judging it to later code.
    QTest::newRow("poll period as typed") << QStringList{"poll", "--period", "49.9"}
                                          << "poll " + d + " period=49.9 polls=unlimited " + t;
    // With scan, --baud fills the list of rates and leaves the single rate unset, so no baud= part
    // appears in these rows.
    const QString allRates = QStringLiteral("rates=4800,9600,14400,19200");
    QTest::newRow("scan: every rate, addresses 1 to 35")
        << QStringList{"scan"} << "scan " + d + " " + allRates + " from=1 to=35 allowance=20 " + t;
    // Naming all gives the same list as leaving the option out.
    QTest::newRow("scan: all rates named")
        << QStringList{"scan", "--baud", "all"}
        << "scan " + d + " " + allRates + " from=1 to=35 allowance=20 " + t;
    // A repeated rate is dropped and the first mention keeps its place, so 9600,4800,9600 becomes
    // 9600,4800. The row also takes the upper end of the address range and an allowance of 0.
    QTest::newRow("scan: rates, range, allowance, thorough")
        << QStringList{"scan", "--baud", "9600,4800,9600", "--from", "3",
                       "--to", "247",    "--allowance",    "0",      "--thorough"}
        << "scan " + d + " rates=9600,4800 from=3 to=247 allowance=0 thorough " + t;
    QTest::newRow("scan: one rate") << QStringList{"scan", "--baud=14400", "--to", "3"}
                                    << "scan " + d + " rates=14400 from=1 to=3 allowance=20 " + t;
    // The list goes to the separate addresses field; the single address still prints as 1.
    QTest::newRow("poll: several addresses in turn")
        << QStringList{"poll", "--address", "1,2,17"}
        << "poll " + d + " addresses=1,2,17 period=1000 polls=unlimited " + t;
    // Nothing is typed but the subcommand, so this pins its defaults: a query each 1000 ms, no
    // limit on their number and a window of 300 seconds.
    QTest::newRow("health: a minute, five minutes judged")
        << QStringList{"health"}
        << "health " + d + " period=1000 polls=unlimited duration=60 window=300 " + t;
    QTest::newRow("health: several addresses, duration, window, address read, json")
        << QStringList{"health", "--address",      "1,7",    "--duration", "10", "--window",
                       "600",    "--address-read", "--json", "--period",   "200"}
        << "health " + d +
               " addresses=1,7 period=200 polls=unlimited duration=10 window=600 address-read " +
               t + " json";
    // The flag adds the window to poll but no duration, so polling still runs without a limit.
    QTest::newRow("poll --health")
        << QStringList{"poll", "--health", "--window", "120"}
        << "poll " + d + " period=1000 polls=unlimited health window=120 " + t;
    // A lower-case parity letter is accepted and stored in upper case, hence 8E2.
    QTest::newRow("framing and direction control")
        << QStringList{"measure", "--parity", "e", "--stop", "2", "--rs485", "rts-on-send,2,1"}
        << "measure " + d + " framing=8E2 rs485=rts-on-send,2,1 " + t;
    // Spelling out the defaults must give the same summary as not typing them, so neither framing
    // nor rs485 is printed.
    QTest::newRow("rs485 off is the default")
        << QStringList{"measure", "--rs485", "off", "--parity", "N", "--stop", "1"}
        << "measure " + d + " " + t;
    QTest::newRow("read-point 1") << QStringList{"read-point", "1"}
                                  << "read-point " + d + " point=1 " + t;
    // The value 10 belongs to --start and the operand is 2, although both are bare numbers on the
    // line.
    QTest::newRow("read-point 2 with start")
        << QStringList{"read-point", "--start", "10", "2"}
        << "read-point address=1 start=10 registers=2 function=3 point=2 " + t;
    // Compared as text, so no digit may be lost to a conversion.
    QTest::newRow("write-coef") << QStringList{"write-coef", "2.004008"}
                                << "write-coef " + d + " value=2.004008 " + t;
    QTest::newRow("write-coef smallest") << QStringList{"write-coef", "0.01", "--address", "2"}
                                         << "write-coef address=2 start=0 registers=2 function=3 "
                                            "value=0.01 " +
                                                t;
    // After a lone -- nothing is read as an option, so -x becomes VALUE. The parser does not check
    // that it is a number.
    QTest::newRow("write-coef after --")
        << QStringList{"write-coef", "--", "-x"} << "write-coef " + d + " value=-x " + t;
    QTest::newRow("compute-coef defaults")
        << QStringList{"compute-coef", "2000", "1000"}
        << "compute-coef " + d + " a=2000 b=1000 vh=9.18 vl=4.01 " + t;
    // Options may stand between operands: with --vh, its value and --vl=4.00 taken out, 3000 and
    // 500 remain as A and B in that order.
    QTest::newRow("compute-coef buffers")
        << QStringList{"compute-coef", "--vh", "9.99", "3000", "--vl=4.00", "500"}
        << "compute-coef " + d + " a=3000 b=500 vh=9.99 vl=4.00 " + t;
    QTest::newRow("compute-coef with common options")
        << QStringList{"--device", "/dev/x", "compute-coef", "1", "2", "--json"}
        << "compute-coef device=/dev/x " + d + " a=1 b=2 vh=9.18 vl=4.01 " + t + " json";
    QTest::newRow("change-address")
        << QStringList{"change-address", "1", "7"} << "change-address " + d + " from=1 to=7 " + t;
    // Unlike --address, these operands are not checked against a range while parsing. 40 passes
    // here, and the limit of 35 for a new address comes up as a message, seen in hints_data().
    QTest::newRow("change-address texts as typed")
        << QStringList{"change-address", "0", "40"} << "change-address " + d + " from=0 to=40 " + t;
}

void TstCliArgs::accepted()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const ParseResult r = parseArguments(args);
    // On failure the parser's own error is printed, which tells why a line meant to pass was
    // refused. The check must come before the arguments are dereferenced below.
    QVERIFY2(r.arguments, qPrintable(r.error));
    QVERIFY(r.error.isEmpty());
    QVERIFY(!r.arguments->help);
    QCOMPARE(summary(*r.arguments), expected);
}

void TstCliArgs::refused_data()
{
    // The words are a fragment of the error, not all of it. Rows use just enough to tell one
    // refusal from another, so a message may be reworded around them.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("words"); // the error names what is wrong

    QTest::newRow("nothing") << QStringList{} << "no subcommand";
    QTest::newRow("options only") << QStringList{"--device", "/dev/x"} << "no subcommand";
    QTest::newRow("unknown subcommand") << QStringList{"mesure"} << "unknown subcommand \"mesure\"";
    QTest::newRow("unknown option")
        << QStringList{"measure", "--adress", "1"} << "unknown option \"--adress\"";
    // There is no short form of --verbose.
    QTest::newRow("unknown short option")
        << QStringList{"measure", "-v"} << "unknown option \"-v\"";
    QTest::newRow("missing value") << QStringList{"measure", "--start"} << "--start needs a value";
    QTest::newRow("flag with value")
        << QStringList{"measure", "--verbose=1"} << "--verbose takes no value";
    QTest::newRow("version with value") << QStringList{"--version=1"} << "--version takes no value";
    // Behind -- the word --version is plain text and becomes VALUE, so no version is printed and
    // the 1 is one operand too many.
    QTest::newRow("version after --")
        << QStringList{"write-coef", "--", "--version", "1"} << "unexpected \"1\"";
    // The prefix is required: a bare 4 is not read as COM4.
    QTest::newRow("port not COM") << QStringList{"measure", "--port", "4"} << "COM1 to COM16";
    QTest::newRow("port 0") << QStringList{"measure", "--port", "COM0"} << "COM1 to COM16";
    QTest::newRow("port beyond list")
        << QStringList{"measure", "--port", "COM17"} << "COM1 to COM16";
    // The equals sign announces a device, so an empty remainder is refused rather than read as
    // plain COM3.
    QTest::newRow("port mapping without path")
        << QStringList{"measure", "--port", "COM3="} << "COMn=/dev/DEVICE";
    QTest::newRow("empty device") << QStringList{"measure", "--device="} << "--device needs a path";
    QTest::newRow("gateway without host")
        << QStringList{"measure", "--device", "tcp://:502"} << "\"tcp://:502\" names no host";
    QTest::newRow("device server without port")
        << QStringList{"measure", "--device", "rtu+tcp://10.0.0.5"} << "names no port";
    QTest::newRow("network port out of range")
        << QStringList{"measure", "--device", "tcp://10.0.0.5:70000"} << "from 1 to 65535";
    // A device named in a mapping passes the same address check as --device; the error begins with
    // the option it came from.
    QTest::newRow("unknown network scheme")
        << QStringList{"measure", "--port", "COM2=udp://10.0.0.5:502"}
        << "--port: \"udp://10.0.0.5:502\" is no network device";
    QTest::newRow("baud not offered")
        << QStringList{"measure", "--baud", "115200"} << "4800, 9600, 14400 or 19200";
    QTest::newRow("baud not a number")
        << QStringList{"measure", "--baud", "fast"} << "--baud \"fast\"";
    // Zero is allowed for --retries but not for --timeout.
    QTest::newRow("timeout 0") << QStringList{"measure", "--timeout", "0"} << "--timeout \"0\"";
    QTest::newRow("timeout with unit")
        << QStringList{"measure", "--timeout", "1s"} << "--timeout \"1s\"";
    // The error quotes -1 as the value of --retries, so a leading dash does not turn the word
    // after such an option into an option of its own.
    QTest::newRow("retries negative")
        << QStringList{"measure", "--retries", "-1"} << "--retries \"-1\"";
    QTest::newRow("poll count 0") << QStringList{"poll", "--count", "0"} << "number of queries";
    QTest::newRow("poll count text")
        << QStringList{"poll", "--count", "many"} << "number of queries";
    // Known options are also checked against the subcommand: this one is well formed and its value
    // is valid, yet measure has no use for it.
    QTest::newRow("period outside poll")
        << QStringList{"measure", "--period", "100"} << "--period applies to poll and health only";
    QTest::newRow("buffer outside compute")
        << QStringList{"read-coef", "--vh", "9"} << "--vh applies to compute-coef only";
    QTest::newRow("start with address read")
        << QStringList{"read-address", "--start", "1"} << "--start applies to";
    QTest::newRow("count with write")
        << QStringList{"write-coef", "1", "--count", "2"} << "--count applies to";
    QTest::newRow("count with an address read")
        << QStringList{"read-address", "--count", "2"}
        << "--count applies to poll, health and monitor only";
    // The length of a measurement is set with --registers; --count means queries and must not be
    // taken as another name for it.
    QTest::newRow("count for the registers of a measurement")
        << QStringList{"measure", "--count", "4"}
        << "--count applies to poll, health and monitor only";
    // A typo never turns into another byte of the frame.
    QTest::newRow("address 0") << QStringList{"measure", "--address", "0"}
                               << "--address \"0\": expected a whole number from 1 to 247";
    QTest::newRow("address 248") << QStringList{"measure", "--address", "248"} << "1 to 247";
    QTest::newRow("address not a number")
        << QStringList{"measure", "--address", "abc"} << "1 to 247";
    // The address is checked for a write too, and 1.5 is refused rather than cut to 1.
    QTest::newRow("address with a fraction")
        << QStringList{"write-coef", "1", "--address", "1.5"} << "1 to 247";
    QTest::newRow("start 256") << QStringList{"measure", "--start", "256"} << "0 to 255";
    QTest::newRow("start negative") << QStringList{"measure", "--start", "-1"} << "0 to 255";
    QTest::newRow("function 6") << QStringList{"read-coef", "--function", "6"} << "1 to 4";
    // 7 registers are the most one query takes, so 8 and 0 lie just outside either end.
    QTest::newRow("registers 8") << QStringList{"poll", "--registers", "8"} << "1 to 7";
    QTest::newRow("registers 0") << QStringList{"measure", "--registers", "0"} << "1 to 7";
    QTest::newRow("no-verify with a read")
        << QStringList{"read-coef", "--no-verify"} << "--no-verify applies to write-coef only";
    QTest::newRow("registers with a coefficient read")
        << QStringList{"read-coef", "--registers", "2"}
        << "--registers applies to measure, poll and health only";
    QTest::newRow("function with write")
        << QStringList{"write-coef", "--function", "3", "1"}
        << "--function applies to measure, poll, read-coef, read-point and health only";
    QTest::newRow("registers with a scan: its probes are fixed")
        << QStringList{"scan", "--registers", "4"} << "--registers applies to measure, poll and";
    // One rate outside the list refuses the whole option, even though 9600 alone would pass.
    QTest::newRow("scan rate not the sensor's")
        << QStringList{"scan", "--baud", "9600,38400"} << "expected all, or rates from 4800";
    // The empty entry between two commas is an error and is not skipped.
    QTest::newRow("scan rate list with a hole")
        << QStringList{"scan", "--baud", "9600,,4800"} << "expected all, or rates from 4800";
    // Both rates are valid, but a list has a meaning for scan only, so other subcommands answer
    // with the single-rate message.
    QTest::newRow("rate list outside scan")
        << QStringList{"measure", "--baud", "4800,9600"} << "expected 4800, 9600, 14400 or 19200";
    QTest::newRow("scan from 0") << QStringList{"scan", "--from", "0"} << "from 1 to 247";
    QTest::newRow("scan to 248") << QStringList{"scan", "--to", "248"} << "from 1 to 247";
    // Each bound is valid by itself; the error comes from comparing them, 20 being greater than
    // 10.
    QTest::newRow("scan from after to")
        << QStringList{"scan", "--from", "20", "--to", "10"} << "--from 20 is after --to 10";
    QTest::newRow("allowance too long")
        << QStringList{"scan", "--allowance", "10001"} << "0 to 10000";
    QTest::newRow("thorough outside scan")
        << QStringList{"measure", "--thorough"} << "--thorough applies to scan only";
    QTest::newRow("address list outside poll")
        << QStringList{"measure", "--address", "1,2"}
        << "a list of addresses applies to poll and health only";
    QTest::newRow("parity M") << QStringList{"measure", "--parity", "M"} << "expected N, E or O";
    QTest::newRow("stop 1.5") << QStringList{"measure", "--stop", "1.5"} << "expected 1 or 2";
    QTest::newRow("rs485 auto") << QStringList{"measure", "--rs485", "auto"}
                                << "expected off, rts-on-send";
    // The delays that follow the mode are in milliseconds, and 150 exceeds the limit of 100.
    QTest::newRow("rs485 delay past 100 ms")
        << QStringList{"poll", "--rs485", "rts-on-send,150"} << "(0 to 100)";
    QTest::newRow("duration 0") << QStringList{"health", "--duration", "0"}
                                << "expected seconds, such as 60";
    QTest::newRow("duration outside health") << QStringList{"poll", "--duration", "5"}
                                             << "--duration applies to health and monitor only";
    // The limits are in seconds, one minute to one day.
    QTest::newRow("window below a minute")
        << QStringList{"health", "--window", "30"} << "60 to 86400";
    QTest::newRow("monitor with parity")
        << QStringList{"monitor", "--parity", "E"} << "the listener hears 8N1 lines only";
    QTest::newRow("monitor with rs485")
        << QStringList{"monitor", "--rs485", "rts-on-send"} << "--rs485 drives RTS";
    QTest::newRow("health flag outside poll")
        << QStringList{"measure", "--health"} << "--health applies to poll only";
    // Every entry of an address list is checked: these three rows place the bad one last, last and
    // first.
    QTest::newRow("address list with a letter")
        << QStringList{"poll", "--address", "1,x"} << "such as 1,2,17";
    QTest::newRow("address list with 248")
        << QStringList{"poll", "--address", "1,248"} << "such as 1,2,17";
    QTest::newRow("address list with 0")
        << QStringList{"poll", "--address", "0,1"} << "such as 1,2,17";
    QTest::newRow("buffer with change-address")
        << QStringList{"change-address", "--vl", "3", "1", "2"}
        << "--vl applies to compute-coef only";
    // Two options are misplaced here, and the error names --period, the one typed first.
    QTest::newRow("first misplaced option named")
        << QStringList{"measure", "--period", "100", "--vh", "9"} << "--period applies to";
    QTest::newRow("operand for measure") << QStringList{"measure", "7"} << "unexpected \"7\"";
    QTest::newRow("read-point without point")
        << QStringList{"read-point"} << "usage: read-point 1|2";
    QTest::newRow("read-point 0") << QStringList{"read-point", "0"} << "1 (alkaline) or 2 (acid)";
    QTest::newRow("read-point 3") << QStringList{"read-point", "3"} << "1 (alkaline) or 2 (acid)";
    QTest::newRow("write-coef without value")
        << QStringList{"write-coef"} << "usage: write-coef VALUE";
    QTest::newRow("compute-coef one reading")
        << QStringList{"compute-coef", "2000"} << "usage: compute-coef A B";
    // Too few operands bring the usage line, too many bring the first one in excess.
    QTest::newRow("compute-coef three")
        << QStringList{"compute-coef", "1", "2", "3"} << "unexpected \"3\"";
    QTest::newRow("change-address one")
        << QStringList{"change-address", "1"} << "usage: change-address FROM TO";
    // The first word settles the subcommand; a second one is treated as an operand, which measure
    // does not take.
    QTest::newRow("two subcommands") << QStringList{"measure", "scan"} << "unexpected \"scan\"";
}

void TstCliArgs::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, words);
    const ParseResult r = parseArguments(args);
    // Together with accepted(), this holds the parser to its contract: a refused line yields no
    // arguments, not even partly filled ones.
    QVERIFY(!r.arguments);
    QVERIFY2(r.error.contains(words), qPrintable(r.error));
    // The error has to stay on a single line.
    QVERIFY(!r.error.contains(QLatin1Char('\n')));
}

void TstCliArgs::help_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("alone") << QStringList{"--help"};
    QTest::newRow("short") << QStringList{"-h"};
    QTest::newRow("after a subcommand") << QStringList{"measure", "--help"};
    // Help outweighs errors: an unknown subcommand and a rate of 1 would each be refused alone,
    // yet the line gives arguments with the help flag set.
    QTest::newRow("beside an error") << QStringList{"bogus", "--baud", "1", "--help"};
}

void TstCliArgs::help()
{
    QFETCH(QStringList, args);
    const ParseResult r = parseArguments(args);
    QVERIFY(r.arguments);
    QVERIFY(r.arguments->help);
    // The help names every subcommand and every exit status.
    const QString text = helpText();
    // Operands are part of the searched words, so the help must show how each subcommand is
    // called. On failure the missing word is printed.
    for (const char *word : {"measure", "poll", "read-coef", "read-point 1|2", "write-coef VALUE",
                             "compute-coef A B", "read-address", "change-address FROM TO", "scan"})
        QVERIFY2(text.contains(QLatin1String(word)), word);
    // The two spaces between number and text are part of the match, so the layout of the status
    // list counts as well.
    for (const char *status :
         {"0  success", "2  bad usage", "3  no sound reply", "4  the port", "5  the sensor"})
        QVERIFY2(text.contains(QLatin1String(status)), status);
}

void TstCliArgs::helpLines_data()
{
    // Each option under the subcommands it belongs to, its text in one column.
    QTest::addColumn<QString>("lines");
    // Descriptions start after 26 characters: an indent of two and a field of 24. The option here
    // takes 18 of those 24, so six blanks follow, and its second line starts with 26 blanks.
    QTest::newRow("value and two lines")
        << "  --port COMn[=PATH]      the port, COM1 to COM16 (default from comm.set); with\n"
           "                          =PATH, COMn stands for that device\n";
    QTest::newRow("short name") << "\n  --help, -h              this text\n";
    // The leading line break ties the heading to the start of a line, and the option after it
    // shows which one opens the group.
    QTest::newRow("field reads")
        << "\n  measure, poll, read-coef, read-point, health:\n  --start N               start";
    QTest::newRow("scan's own") << "\n  scan:\n  --from N                the first address swept";
    // --period and --count must follow each other under this heading, which pins both their group
    // and their order.
    QTest::newRow("poll's count")
        << "\n  poll, health:\n  --period MS             polling period, 50 to "
           "60000 (default 1000)\n  --count N               stop after N "
           "queries\n";
    QTest::newRow("compute-coef") << "\n  compute-coef:\n  --vh PH ";
    QTest::newRow("version") << "\n  --help, -h              this text\n"
                                "  --version               the name and version of phcal-cli\n";
    // The longest of these names, 22 characters, still leaves two blanks before the text column.
    QTest::newRow("operands") << "\n  change-address FROM TO  moves the sensor at address FROM";
}

void TstCliArgs::helpLines()
{
    QFETCH(QString, lines);
    QVERIFY2(helpText().contains(lines), qPrintable(helpText()));
}

void TstCliArgs::version_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("version"); // else help
    QTest::newRow("alone") << QStringList{"--version"} << true;
    QTest::newRow("after a subcommand") << QStringList{"measure", "--version"} << true;
    QTest::newRow("beside an error") << QStringList{"bogus", "--baud", "1", "--version"} << true;
    // When both flags are typed, the one that comes first wins; the next row turns the order round
    // and gets help.
    QTest::newRow("before help") << QStringList{"--version", "--help"} << true;
    QTest::newRow("after help") << QStringList{"-h", "--version"} << false;
}

void TstCliArgs::version()
{
    QFETCH(QStringList, args);
    QFETCH(bool, version);
    const ParseResult r = parseArguments(args);
    QVERIFY2(r.arguments, qPrintable(r.error));
    QCOMPARE(r.arguments->version, version);
    // Exactly one of the two flags is set, so a caller can test them in either order.
    QCOMPARE(r.arguments->help, !version);
}

void TstCliArgs::anyInputGivesArgumentsOrError()
{
    // Fragments of real command lines, shuffled: the parser answers every mix with a result
    // or an error, never both and never neither.
    const QStringList pieces{"measure",
                             "poll",
                             "scan",
                             "read-point",
                             "write-coef",
                             "compute-coef",
                             "change-address",
                             "read-coef",
                             "read-address",
                             "--port",
                             "COM3=/dev/x",
                             "COM99",
                             "--device",
                             "--baud",
                             "19200",
                             "--timeout",
                             "0",
                             "--retries",
                             "--count",
                             "--registers",
                             "--period",
                             "--vh",
                             "--vl",
                             "--json",
                             "--verbose",
                             "--",
                             "-",
                             "-1",
                             "-.5",
                             "--=",
                             "--port=",
                             "=",
                             "1",
                             "2",
                             "",
                             QString::fromUtf8("酸碱度"),
                             QString(300, QLatin1Char('9')),
                             "--start=",
                             "-h=1",
                             QString(QChar(0)),
                             "--address"};
    // The seed is fixed, so every run builds the same lines and a failure can be repeated.
    QRandomGenerator rng(7);
    for (int round = 0; round < 20000; ++round) {
        QStringList args;
        // Gives 0 to 7 words, so the empty command line is among the cases. Words are drawn
        // independently and may repeat.
        const int n = int(rng.bounded(8));
        for (int i = 0; i < n; ++i)
            args << pieces[rng.bounded(int(pieces.size()))];
        const ParseResult r = parseArguments(args);
        // The two sides must differ. Arguments without an error compare true with false, an error
        // alone false with true, and both pass; having both or neither makes the sides equal and
        // fails, printing the line that did it.
        QVERIFY2(r.arguments.has_value() != !r.error.isEmpty(), qPrintable(args.join(' ')));
    }
}

void TstCliArgs::hints_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<quintptr>("text"); // the window's text shown, or 0 for another text
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("exitCode");
    // The row stores the address of the text, because the text is recognised by which object it
    // is; a copy with the same words would not do. Only objects that outlive the table may be
    // passed.
    const auto id = [](const WindowTexts::Text &t) { return quintptr(&t); };
    QTest::newRow("address") << int(Command::Measure) << id(WindowTexts::kAddressFormat)
                             << "--address" << ExitCode::Usage;
    QTest::newRow("register range")
        << int(Command::Measure) << id(WindowTexts::kLengthRange) << "1 to 7" << ExitCode::Usage;
    QTest::newRow("period") << int(Command::Poll) << id(WindowTexts::kPeriodRange) << "--period"
                            << ExitCode::Usage;
    // This row and the next raise the same text under different subcommands: the hint names VALUE
    // for a write and --vh for a computation, so the command has to reach scriptHint() as well.
    QTest::newRow("bad value, write")
        << int(Command::WriteCoef) << id(WindowTexts::kBadValue) << "VALUE" << ExitCode::Usage;
    QTest::newRow("bad value, compute")
        << int(Command::ComputeCoef) << id(WindowTexts::kBadValue) << "--vh" << ExitCode::Usage;
    QTest::newRow("new address above 35")
        << int(Command::ChangeAddress) << id(WindowTexts::kTargetRange) << "TO must be from 1 to 35"
        << ExitCode::Usage;
    QTest::newRow("address below 1")
        << int(Command::ChangeAddress) << id(WindowTexts::kAddressRange) << "1 or more"
        << ExitCode::Usage;
    // A closed port is a failure of the connection and not of the command line, so its exit code
    // differs from the other rows.
    QTest::newRow("port closed") << int(Command::Measure) << id(WindowTexts::kPortClosed)
                                 << "not open" << ExitCode::IoFailed;
    // The words of the port's box without its identity: not taken for it.
    QTest::newRow("same words, another box")
        << int(Command::Measure) << quintptr(0) << "the command was refused" << ExitCode::Usage;
}

void TstCliArgs::hints()
{
    QFETCH(int, command);
    QFETCH(quintptr, text);
    QFETCH(QString, words);
    QFETCH(int, exitCode);
    // The box as a feature raises it, on the headless form the tool uses.
    HeadlessForm form;
    // Turns the stored number back into the text object it came from. Zero stands for a box that
    // has the words only, built by hand with no text object behind it.
    if (text)
        form.messageBox(*reinterpret_cast<const WindowTexts::Text *>(text));
    else
        form.showMessage(Message{WindowTexts::kPortClosed(), {}, false});
    // One box must have been recorded, and no more, before the first one is read below.
    QCOMPARE(form.messages().size(), 1);
    const Message &shown = form.messages().first();
    // The command travels through the table as an int and is turned back into the enum here.
    const QString hint = scriptHint(Command(command), shown);
    QVERIFY2(hint.contains(words), qPrintable(hint));
    // The exit code depends on the message alone, whereas the hint also needs the subcommand.
    QCOMPARE(exitCodeForMessage(shown), exitCode);
}

void TstCliArgs::portDefaults_data()
{
    // What an unset --port and --baud mean: the line start-up takes from comm.set.
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    // With nothing saved, the line is port 4 at 19200.
    QTest::newRow("no file") << QByteArray() << 4 << 19200;
    QTest::newRow("saved line") << QByteArray("7,4800\r\n") << 7 << 4800;
    // A saved rate of 0 has a meaning of its own, 9600, and does not fall back to 19200.
    QTest::newRow("rate 0 is 9600") << QByteArray("3,0\r\n") << 3 << 9600;
    // Port and rate are judged apart: 20 is off the list and becomes 4, while the rate of 0 is
    // still read as 9600.
    QTest::newRow("port off the list") << QByteArray("20,0\r\n") << 4 << 9600;
    QTest::newRow("port 0") << QByteArray("0,9600\r\n") << 4 << 9600;
    // The bad rate is replaced by 19200 and the good port 5 is kept.
    QTest::newRow("negative rate") << QByteArray("5,-1\r\n") << 5 << 19200;
    QTest::newRow("not a number") << QByteArray("x,y\r\n") << 4 << 19200;
    // Without its second field the line counts for nothing: the port becomes 4 although 3 would be
    // valid.
    QTest::newRow("rate missing") << QByteArray("3") << 4 << 19200;
}

void TstCliArgs::portDefaults()
{
    QFETCH(QByteArray, file);
    QFETCH(int, port);
    QFETCH(int, baud);
    CommSettingsRead saved; // as a read of a missing file gives it
    // The parser is called only when there are bytes, so the row without a file tests a
    // default-built result rather than the parsing of an empty text.
    if (!file.isEmpty())
        saved = SettingsFile::parse(file);
    // The leading colons are needed: inside this method the plain name means the test slot, which
    // takes no arguments, and the call would not compile.
    const CommSettings line = ::portDefaults(saved);
    // QCOMPARE wants both sides of one type, hence the casts to the int of the columns.
    QCOMPARE(int(line.CommNum), port);
    QCOMPARE(int(line.CommRate), baud);
}

// Supplies main() with a core application and no GUI, so the tests run without a display. The moc
// file included after it is needed because the Q_OBJECT class is declared in this source and not
// in a header.
QTEST_GUILESS_MAIN(TstCliArgs)
#include "tst_cliargs.moc"
