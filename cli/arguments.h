#pragma once

#include "modbus/linerules.h"
#include "serial/rs485.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The command line of phcal-cli, parsed without touching anything outside: no files, no
// port, no output. Any list of strings gives either Arguments or one line of error.

enum class Command {
    None,
    Measure,
    Poll,
    ReadCoef,
    ReadPoint,
    WriteCoef,
    ComputeCoef,
    ReadAddress,
    ChangeAddress,
    Scan,
    Calibrate,
    Records,
    Monitor,
    Health,
};

// The process's exit status, as --help and the README list it.
namespace ExitCode {
constexpr int Ok = 0;
constexpr int Usage = 2;   // a bad option, or a field the window refuses
constexpr int NoReply = 3; // no sound reply within the timeout, or a write not confirmed
// The port or a file failed: the port cannot be opened or went away (missing, busy, no
// permission, unplugged, the connection lost), or an output (stdout, --csv, --trace, --out)
// cannot be written.
constexpr int IoFailed = 4;
constexpr int Exception = 5; // the sensor answered with a Modbus exception
constexpr int NotStored = 6; // a calibration record not stored, or the records unreadable
constexpr int Stopped = 7;   // the operator stopped a calibration (a no, Ctrl-C)
constexpr int Unhealthy = 8; // health: the diagnosis found a fault on a sensor's line
constexpr int Internal = 70; // a fault of phcal-cli itself (EX_SOFTWARE of sysexits.h)
} // namespace ExitCode

struct Arguments {
    Command command = Command::None;
    bool help = false;    // --help: print helpText() and nothing else
    bool version = false; // --version: print the name and version and nothing else

    // The line. Unset values come from comm.set, as the window takes them.
    std::optional<int> port;  // COMn chosen with --port (1 to 16, the window's list)
    QStringList portMappings; // "COMn=PATH", in the order given
    QString device;           // --device: the device of the chosen COM number
    std::optional<int> baud;  // 4800, 9600, 14400 or 19200
    // --parity N|E|O and --stop 1|2: the line's framing, for lines whose other devices need
    // it (the window keeps 8N1); --rs485: the kernel's RS-485 direction control.
    QChar parity = QLatin1Char('N');
    int stopBits = 1;
    Rs485Setting rs485;

    // Texts for the window's fields. Those that become a frame byte are checked here as whole
    // numbers in range, so a typo never turns into another byte; the window checks the rest.
    QString address = QStringLiteral("1");   // txtStationID
    QString start = QStringLiteral("0");     // txtStartID
    QString registers = QStringLiteral("2"); // txtDataLength
    QString function = QStringLiteral("3");  // txtFunID
    QString period = QStringLiteral("1000"); // txtTimerSet
    QString vh = QStringLiteral("9.18");     // txtVH
    QString vl = QStringLiteral("4.01");     // TXTVL

    // Operands of the subcommand.
    int point = 0;    // read-point 1|2
    QString value;    // write-coef VALUE
    QString a, b;     // compute-coef A B
    QString from, to; // change-address FROM TO

    std::chrono::milliseconds timeout{1000}; // per attempt; scan waits as the line needs
    int retries = 0;
    std::optional<qint64> polls; // poll --count: stop after this many queries
    // poll on a network port: how long it goes on reconnecting after the connection is lost
    // (0: it ends at once).
    std::chrono::seconds reconnectFor{30};
    // poll --address 1,2,17: the addresses queried in turn, one per tick; empty for one.
    QList<int> addresses;

    // scan: the rates tried (--baud all, the default, or a list), the address range, the
    // sensor's allowance to turn round, and whether every address is asked at every rate.
    QList<int> scanRates{4800, 9600, 14400, 19200};
    int scanFrom = 1;
    int scanTo = 35;
    std::chrono::milliseconds allowance{20};
    bool thorough = false;
    // --line-timing, --adapter-echo: how replies are judged on the line (auto: as the port is).
    LineSetting lineTiming = LineSetting::Auto;
    LineSetting adapterEcho = LineSetting::Auto;
    // health, and poll --health: the line's health per sensor at the end, judged over the
    // window; health polls for --duration (a minute unless given).
    bool health = false;
    std::chrono::seconds healthWindow{300};
    bool addressReads = false; // health --address-read: the address read (FA) asked first
    bool verbose = false;
    bool json = false;
    QString trace;         // --trace FILE: the traffic history of the run as CSV
    QString csvLog;        // poll --csv FILE: the data log, a row a query ("-": stdout)
    bool noVerify = false; // write-coef --no-verify: no read-back

    // calibrate and records.
    QString tag;                                   // --tag: the sensor's tag
    QString operatorName;                          // calibrate --operator
    QString pair = QStringLiteral("9.18/4.01");    // calibrate --pair ALKALINE/ACID
    bool noWait = false;                           // calibrate --no-wait: take points at once
    bool yes = false;                              // calibrate --yes: answer every question yes
    std::chrono::milliseconds samplePeriod{1000};  // calibrate --sample-ms
    std::chrono::milliseconds stableWindow{30000}; // calibrate --stable-window (seconds)
    bool addressGiven = false;                     // records: --address narrows the list
    bool csv = false;                              // records --csv
    std::optional<qint64> certificate;             // records --certificate ID
    QString out;                                   // records --out FILE
    QString import;                                // records --import FILE ("-": stdin)
    bool migrate = false;                          // records --migrate
    bool verify = false;                           // records --verify: walk the chain
    bool head = false;                             // records --head: the chain's last hash
    bool schemaSql = false;                        // records --schema-sql
    bool due = false;                              // records --due: tags by due date
    std::optional<int> withinDays;                 // records --due --within DAYS
    bool history = false;                          // records --history: corrected ones too
    std::optional<qint64> correct;                 // records --correct ID
    QString reason;                                // records --correct --reason TEXT
    std::optional<QString> note;                   // calibrate, records --correct: --note
    // calibrate: acceptance, buffers and interval.
    struct Lot {
        QString lot;
        QString expiry; // YYYY-MM-DD
    };
    QList<QPair<double, Lot>> lots; // --lot 9.18=LOT,YYYY-MM-DD, by the buffer's bottle value
    std::optional<double> check;    // --check PH: the check buffer's bottle value
    std::optional<double> accept;   // --accept PH: the acceptance limit
    std::optional<int> interval;    // --interval DAYS
    QString expiredReason;          // --expired-reason TEXT
    QString store; // --store: the records database; empty: CalibrationStore::defaultPath()

    // monitor: stop after this many frames or this long (else Ctrl-C); the capture for
    // Wireshark ("-": stdout, the capture alone).
    std::optional<qint64> frames;
    std::optional<std::chrono::milliseconds> duration;
    QString pcap;

    // Whether the subcommand talks to the sensor (compute-coef does not).
    bool needsPort() const
    {
        return command != Command::None && command != Command::ComputeCoef &&
               command != Command::Records;
    }
};

struct ParseResult {
    std::optional<Arguments> arguments;
    QString error; // one English line, set when arguments is empty
};

// args: the command line without the program name.
ParseResult parseArguments(const QStringList &args);
// The command line's bytes, before they become text: an error naming the first argument that
// is not UTF-8 and the offset of its first wrong byte, or empty. A byte that is not UTF-8
// would otherwise become U+FFFD unseen, in a tag or a path.
QString checkEncoding(const QList<QByteArray> &args);

// Whether a line that may not parse asks for JSON results (--json before any --), with no
// stream of another format on standard output (--csv -, --out -, --pcap -) that a JSON line would
// spoil.
bool jsonAsked(const QStringList &args);

// The name a subcommand is typed as ("read-coef").
QString commandName(Command command);

// The text of --help: subcommands, options, exit codes.
QString helpText();
