/*
 * Builds the text pieces of the CSV files: times with their UTC offset, hex bytes, quoted fields
 * and the traffic log's header and rows. The row builder draws on the time and hex helpers, and
 * its column order must match the header.
 */
#include "features/stream/exchangecsv.h"

#include "modbus/hex.h"

#include <QDateTime>
#include <QTimeZone>

namespace ExchangeCsv {

QString isoTime(qint64 wallMs, int utcOffsetS)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(wallMs, QTimeZone(utcOffsetS));
    // Qt writes "Z" for a zero offset; files always carry the offset as +hh:mm.
    const int minutes = qAbs(utcOffsetS) / 60;
    // The sign comes from the offset itself because minutes is absolute: -12600 s gives 210
    // minutes, so "-03:30". Leftover seconds of an offset are dropped.
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (utcOffsetS < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString hexBytes(const QByteArray &bytes)
{
    // Drops the first character of dumpText's result; an empty text stays empty.
    return dumpText(bytes).mid(1);
}

QString field(const QString &text)
{
    // Only a comma, a quote or a line end forces quoting; a"b becomes "a""b".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString trafficHeader()
{
    return QStringLiteral("time,direction,latency_ms,bytes,verdict");
}

QString trafficRow(const Exchange &e)
{
    // A missing latency or verdict leaves its column empty but keeps its comma, so later columns
    // stay in place.
    const QString latency = e.latencyMs ? QString::number(*e.latencyMs, 'f', 1) : QString();
    const QString verdict = e.verdict ? e.verdict->word() : QString();
    return isoTime(e.wallMs, e.utcOffsetS) + QLatin1Char(',') +
           (e.isTx() ? QStringLiteral("TX") : QStringLiteral("RX")) + QLatin1Char(',') + latency +
           QLatin1Char(',') + hexBytes(e.bytes) + QLatin1Char(',') + verdict;
}

} // namespace ExchangeCsv
