/*
 * Turns exchanges into lines of CSV text and splits CSV text back into rows of fields.
 * trafficRow() builds a line from the time, direction and byte helpers, in the column order
 * trafficHeader() names. field() and parseRows() are a pair: the quoting one applies is what the
 * other undoes. Nothing here touches a file or keeps state between calls.
 */
#include "files/exchangecsv.h"

#include "modbus/hex.h"

#include <QDateTime>
#include <QTimeZone>

namespace ExchangeCsv {

QString isoTime(qint64 wallMs, int utcOffsetS)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(wallMs, QTimeZone(utcOffsetS));
    // Qt writes "Z" for a zero offset; files always carry the offset as +hh:mm.
    const int minutes = qAbs(utcOffsetS) / 60;
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (utcOffsetS < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString hexBytes(const QByteArray &bytes)
{
    return dumpText(bytes).mid(1);
}

QString field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones go on, so a"b becomes "a""b"; parseRows()
    // takes the pair back as one.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QList<CsvRow> parseRows(const QString &text, qsizetype *openQuote)
{
    QList<CsvRow> rows;
    CsvRow row;
    QString cell;
    qsizetype line = 1;
    qsizetype quoteLine = 0;
    bool quoted = false;
    // Set by a row's first character, so a last line without a line end still becomes a row, while
    // a final line end adds no empty one. A blank line in between gives a row with one empty
    // field.
    bool any = false; // the row has begun
    const auto endRow = [&] {
        row.fields << cell;
        rows << row;
        row = CsvRow{};
        cell.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!any) {
            row.line = line;
            any = true;
        }
        if (quoted) {
            // The doubled quote must be tested before the single one, or its first half would
            // close the field.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                // Line breaks inside quotes still count, so later rows report their true starting
                // line.
                if (c == QLatin1Char('\n'))
                    ++line;
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            quoteLine = line;
        } else if (c == QLatin1Char(',')) {
            row.fields << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            // With CRLF line ends the carriage return has already been gathered into the cell.
            if (cell.endsWith(QLatin1Char('\r')))
                cell.chop(1);
            endRow();
            ++line;
        } else {
            cell += c;
        }
    }
    if (any)
        endRow();
    // Still quoted at the end of the text means the last opening quote was never closed; the rows
    // are returned all the same, so the caller must check this.
    if (openQuote)
        *openQuote = quoted ? quoteLine : 0;
    return rows;
}

QString direction(const Exchange &e)
{
    switch (e.direction) {
    case Exchange::Direction::Tx:
        return QStringLiteral("TX");
    case Exchange::Direction::Rx:
        return QStringLiteral("RX");
    case Exchange::Direction::Link:
        break;
    }
    return QStringLiteral("LINK");
}

QString trafficHeader()
{
    return QStringLiteral("time,direction,latency_ms,bytes,verdict");
}

QString trafficRow(const Exchange &e)
{
    // A missing latency or verdict leaves its field empty but keeps its comma, so the columns stay
    // aligned.
    const QString latency = e.latencyMs ? QString::number(*e.latencyMs, 'f', 1) : QString();
    const QString verdict = e.verdict ? e.verdict->word() : QString();
    return isoTime(e.wallMs, e.utcOffsetS) + QLatin1Char(',') + direction(e) + QLatin1Char(',') +
           latency + QLatin1Char(',') + hexBytes(e.bytes) + QLatin1Char(',') + verdict;
}

} // namespace ExchangeCsv
