/*
 * Writes the tool's results, notes and hints, and words the exchanges and records they tell of.
 * Results go through emitResult() and writeOut() straight to the descriptor, and the WriteError
 * comes back to the caller; notes and hints go through writeLine() and writeText() to a stdio
 * stream. note() also keeps its text in g_lastNote, from which emitFailure() takes the JSON error,
 * so a failure has to be noted before emitFailure() runs. The functions that return a QString only
 * build text and leave the writing to their caller.
 */
#include "cli/output.h"

#include "cli/arguments.h"
#include "cli/localeencoding.h"

#include "files/descriptorwrite.h"
#include "files/exchangecsv.h"
#include "modbus/hex.h"
#include "text/fieldnumber.h"

#include <QJsonDocument>

#include <unistd.h>

namespace {

// The display slots by name, as the data log's columns name them.
struct Name {
    Reading::Quantity quantity;
    const char *key;
};
constexpr Name kNames[] = {{Reading::Quantity::Ph, "ph"},
                           {Reading::Quantity::Temperature, "temperature"},
                           {Reading::Quantity::Humidity, "humidity"},
                           {Reading::Quantity::Pressure, "pressure"}};

// Null for a quantity without an entry in kNames; valueKey() turns that into an empty key.
const Name *nameOf(Reading::Quantity quantity)
{
    for (const Name &n : kNames)
        if (n.quantity == quantity)
            return &n;
    return nullptr;
}

QString g_lastNote;

} // namespace

WriteError writeOut(const QByteArray &bytes)
{
    // A line whole or not at all, a full disk too: a script never reads half a result.
    return writeWhole(STDOUT_FILENO, bytes, QStringLiteral("-"));
}

void writeText(FILE *stream, const QString &text)
{
    const QByteArray bytes = messageBytes(text);
    // The flush matters for text without a newline, such as a question, which a buffered stream
    // could hold back.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void writeLine(FILE *stream, const QString &line)
{
    writeText(stream, line + QLatin1Char('\n'));
}

void note(const QString &line)
{
    // Kept without the prefix: note("x") prints "phcal-cli: x", and the JSON error reads "x".
    g_lastNote = line;
    writeLine(stderr, QStringLiteral("phcal-cli: ") + line);
}

// Leaves g_lastNote alone, so a hint given after a note does not displace the reason for the
// failure.
void hint(const QString &line)
{
    writeLine(stderr, QStringLiteral("hint: ") + line);
}

QString lastNote()
{
    return g_lastNote;
}

WriteError emitResult(bool json, const QJsonObject &object, const QString &plain)
{
    // A plain line on a terminal is for a person to read; JSON, and text for a program, UTF-8.
    static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    // Compact JSON holds no line breaks, so the newline added here ends exactly one record; it is
    // joined before the write so that both go out together.
    return writeOut((json       ? QJsonDocument(object).toJson(QJsonDocument::Compact)
                     : terminal ? messageBytes(plain)
                                : plain.toUtf8()) +
                    '\n');
}

int reported(const WriteError &error)
{
    if (error.ok())
        return ExitCode::Ok;
    note(error.describe());
    return ExitCode::IoFailed;
}

void emitFailure(bool json, int status)
{
    // Every failure notes why; should one not, the object still says that it failed.
    const QString error =
        g_lastNote.isEmpty() ? Cli::tr("failed with exit status %1").arg(status) : g_lastNote;
    // A status of 0 prints nothing. The result of this write is dropped because the run has failed
    // already and keeps its own status.
    if (json && status != 0)
        (void)emitResult(
            true, QJsonObject{{QStringLiteral("error"), error}, {QStringLiteral("exit"), status}},
            {});
}

// The request and reply texts are read from the form, not from the exchange passed in, so call
// this while the form still shows that exchange.
QJsonObject exchangeObject(const WindowFields &form, const Exchange &reply)
{
    return QJsonObject{
        {QStringLiteral("request"), form.text(Controls::txtCommand)},
        {QStringLiteral("reply"), form.text(Controls::txtState)},
        {QStringLiteral("time"), ExchangeCsv::isoTime(reply.wallMs, reply.utcOffsetS)},
        {QStringLiteral("verdict"), reply.verdict ? reply.verdict->word() : QString()},
    };
}

QJsonValue jsonNumber(const QString &shown)
{
    const std::optional<double> v = fieldNumber(shown);
    return v ? QJsonValue(*v) : QJsonValue();
}

QString valueKey(Reading::Quantity quantity)
{
    const Name *n = nameOf(quantity);
    return n ? QLatin1String(n->key) : QString();
}

// An exchange without a verdict is treated as Unexpected and ends at "stray bytes". An Address
// verdict has to come with at least one byte and a Function verdict with two, since those bytes
// are read by index.
QString unsoundText(const Exchange &reply)
{
    const QByteArray &b = reply.bytes;
    switch (reply.verdict ? reply.verdict->kind : VerdictKind::Unexpected) {
    case VerdictKind::Crc:
        return Cli::tr("a reply with a wrong CRC");
    case VerdictKind::Address:
        // The cast makes this a number: arg() would put a plain char in as a character.
        return Cli::tr("a reply from address %1").arg(quint8(b[0]));
    case VerdictKind::Function:
        return Cli::tr("a reply with function code %1").arg(quint8(b[1]));
    case VerdictKind::Length:
        // Cut short: what came is all there is to go on.
        if (b.size() < awaitedLength(reply.request))
            return Cli::tr("%1 bytes came:%2").arg(b.size()).arg(dumpText(b));
        return Cli::tr("a reply of the wrong length (%1 bytes)").arg(b.size());
    case VerdictKind::Early:
        return Cli::tr("a reply sooner than the line can carry it (another request's, late)");
    case VerdictKind::Exception: // the gateway's own: the sensor behind it did not answer
        return Cli::tr("the gateway's exception %1 (%2)")
            .arg(FormatHex(reply.verdict->exceptionCode),
                 exceptionName(reply.verdict->exceptionCode));
    case VerdictKind::MbapProtocol:
        return Cli::tr("a Modbus TCP header with another protocol id (not Modbus)");
    case VerdictKind::MbapLength:
        return Cli::tr("a Modbus TCP header whose length the frame does not have");
    case VerdictKind::OtherTransaction:
        return Cli::tr("the reply to another transaction (an earlier request's, late)");
    case VerdictKind::LinkUp:
        return Cli::tr("the connection is up");
    case VerdictKind::LinkDown:
        return Cli::tr("the connection went down");
    case VerdictKind::DeviceLost:
        return Cli::tr("the device went away");
    case VerdictKind::NotWritten:
        return Cli::tr("the port refused the request: %1").arg(reply.note);
    case VerdictKind::Late: // the request it answers, and the time since that request's write
        // The address is the one asked, taken from the request. A latency of 412.6 ms is shown as
        // 413; with none known the time is left out.
        return reply.latencyMs ? Cli::tr("a late reply to address %1, %2 ms after its request "
                                         "(its wait had ended)")
                                     .arg(reply.request[0])
                                     .arg(qRound(*reply.latencyMs))
                               : Cli::tr("a late reply to address %1 (its wait had ended)")
                                     .arg(reply.request[0]);
    case VerdictKind::Echo:
        return Cli::tr("the request's own echo");
    case VerdictKind::Noise:
        return Cli::tr("noise before a frame");
    case VerdictKind::NoReply:
        return Cli::tr("no reply");
    case VerdictKind::Sound:
        return Cli::tr("a sound reply");
    // There is no default label, so a compiler that checks switches can point out a kind not
    // listed here; at run time such a kind also reads "stray bytes".
    case VerdictKind::Unexpected:
        break;
    }
    return Cli::tr("stray bytes");
}

QString lateRepliesHint(qint64 count, std::chrono::milliseconds timeout)
{
    return Cli::tr("replies came after their wait (%1 of them); give a longer --timeout (now "
                   "%2 ms)")
        .arg(count)
        .arg(timeout.count());
}

QString waitText(std::chrono::milliseconds allowance, std::chrono::milliseconds added, bool network)
{
    // With nothing added, or a negative value, the allowance alone is shown and network plays no
    // part.
    if (added.count() <= 0)
        return Cli::tr("%1 ms").arg(allowance.count());
    return (network ? Cli::tr("%1 ms (%2 ms and %3 ms for the network)")
                    : Cli::tr("%1 ms (%2 ms and %3 ms for the adapter)"))
        .arg((allowance + added).count())
        .arg(allowance.count())
        .arg(added.count());
}

// Only tells of the loss; the caller sets the exit status, as PollRun::lost() does with IoFailed.
void reportDeviceLost(const QString &deviceLabel)
{
    note(Cli::tr("%1 went away (device unplugged or closed)").arg(deviceLabel));
}

// The exchange must carry a verdict, which is read without a test here; PollRun::ended() calls
// this only for an Exception outcome.
void reportException(const Exchange &reply)
{
    const quint8 code = reply.verdict->exceptionCode;
    note(Cli::tr("the sensor answered with exception %1 (%2)")
             .arg(FormatHex(code), exceptionName(code)));
    hint(Cli::tr("the sensor refused the request; check --start, --registers and --function "
                 "against its register map"));
}

// For display, not for reading back: a backslash in the text passes unchanged, so a real line
// break and a typed \n look alike. Other controls are written in unpadded hex, U+0001 as \x1 and
// U+2028 as \x2028.
QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                 c.category() == QChar::Separator_Paragraph)
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper();
        else
            out += c;
    }
    return out;
}

QString recordLine(const CalibrationRecord &r)
{
    // A word that is not set prints as "-", for example "word 200 read back -".
    const auto word = [](const std::optional<int> &w) {
        return w ? QString::number(*w) : QStringLiteral("-");
    };
    // Each text in one arg(): a tag that holds "%2" is shown as it is.
    return QStringLiteral("record %1: %2 address %3, %4, ")
               .arg(QString::number(r.id), oneLine(r.tag), QString::number(r.address),
                    oneLine(r.bufferPair)) +
           QStringLiteral("raw %1/%2, coefficient %3, word %4 read back %5, %6")
               .arg(QString::number(r.alkaline.raw), QString::number(r.acid.raw), r.coefficient,
                    word(r.wordWritten), word(r.wordReadBack),
                    r.verified ? QStringLiteral("verified") : QStringLiteral("NOT verified"));
}
