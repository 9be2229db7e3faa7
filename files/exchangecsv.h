#pragma once

#include "modbus/exchange.h"

#include <QList>
#include <QString>
#include <QStringList>

// The plain forms of exchanges in files: ISO 8601 times with milliseconds and UTC offset,
// bytes in the window's hex form, verdicts as their machine words.
namespace ExchangeCsv {

// "2026-12-31T10:04:05.123+01:00".
QString isoTime(qint64 wallMs, int utcOffsetS);
// "01 03 00 00 00 02 C4 0B": two digits a byte, one blank between.
QString hexBytes(const QByteArray &bytes);
// A field quoted when it holds a comma, a quote or a line break.
QString field(const QString &text);
// CSV read back as field() writes it: the rows, each with the line it starts on (from 1) and
// its fields; a quoted field may hold commas, doubled quotes and line breaks. A quote left
// open is an error: its line in *openQuote (else 0).
struct CsvRow {
    qsizetype line = 0;
    QStringList fields;
};
QList<CsvRow> parseRows(const QString &text, qsizetype *openQuote = nullptr);

// TX, RX, or LINK for a connection's up or down.
QString direction(const Exchange &e);

// The traffic history: time,direction,latency_ms,bytes,verdict (a request's verdict empty).
QString trafficHeader();
QString trafficRow(const Exchange &e);

} // namespace ExchangeCsv
