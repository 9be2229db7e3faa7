/*
 * Pairs written requests with their transaction results and emits a row for each measurement query
 * that ends. The request on its way is remembered with its line, and a result is matched to it by
 * the request bytes. Late replies arriving meanwhile are queued and go out after that row, so a
 * query's exchange has to be taken before its result.
 */
#include "features/stream/queryrows.h"

#include "files/exchangecsv.h"
#include "modbus/replykind.h"

#include <utility>

namespace {

// Starts a row at "none", which stands unless the caller sets a verdict. The request must hold at
// least two bytes.
QueryRow rowOf(const Exchange &query, const SensorLine &line)
{
    QueryRow r;
    r.line = line;
    r.wallMs = query.wallMs;
    r.utcOffsetS = query.utcOffsetS;
    r.address = query.request[0];
    r.function = query.request[1];
    r.verdict = QStringLiteral("none");
    return r;
}

} // namespace

QString QueryRow::csvHeader()
{
    return QStringLiteral(
        "time,address,function,ph,temperature,humidity,pressure,verdict,reply,port,baud");
}

QString QueryRow::csvHeaderWithoutLine()
{
    // Section -1 is baud and -2 is port, so ending at -3 keeps everything up to reply.
    return csvHeader().section(QLatin1Char(','), 0, -3);
}

QString QueryRow::csvLine(bool withLine) const
{
    QString line = ExchangeCsv::isoTime(wallMs, utcOffsetS);
    line +=
        QLatin1Char(',') + QString::number(address) + QLatin1Char(',') + QString::number(function);
    for (const auto &v : values)
        line += QLatin1Char(',') + textOf(v);
    line += QLatin1Char(',') + verdict + QLatin1Char(',') + ExchangeCsv::hexBytes(reply);
    if (!withLine)
        return line;
    // Both commas are written even when nothing is known: port 3 at 9600 gives ",COM3,9600", port
    // 0 and rate 0 give ",,".
    line += this->line.commPort ? QStringLiteral(",COM%1,").arg(this->line.commPort)
                                : QStringLiteral(",,");
    if (this->line.baud > 0)
        line += QString::number(this->line.baud);
    return line;
}

void QueryRows::take(const Exchange &e)
{
    if (e.isTx()) {
        m_waiting = e;
        // The line is asked for now, because it may have changed by the time the result comes.
        m_waitingLine = m_line ? m_line() : SensorLine();
        return;
    }
    // Other replies get their row from the transaction's result; taking them here would write them
    // twice.
    if (!e.verdict || e.verdict->kind != VerdictKind::Late || e.cmdType != ReplyKind::Measurement)
        return;
    // The reply of a query whose row says none: a row of its own, after the row of the query
    // on its way now.
    QueryRow r = rowOf(e, m_line ? m_line() : SensorLine());
    r.wallMs = e.wallMs;
    r.verdict = e.verdict->word();
    r.reply = e.bytes;
    for (std::size_t k = 0; k < r.values.size(); ++k)
        r.values[k] = e.reading(Reading::kMeasured[k]);
    // With no query waiting there is no row to follow, so the late one goes out at once.
    m_late.append(r);
    if (!m_waiting)
        flushLate();
}

void QueryRows::take(const TransactionResult &result)
{
    // Another try follows: one row for the query, with its last try's end.
    if (result.retried)
        return;
    // Compared before the reset below, which would discard the request.
    const bool ours = m_waiting && m_waiting->request == result.request;
    const SensorLine line = ours ? m_waitingLine : (m_line ? m_line() : SensorLine());
    // A request that never went out also ends the wait, so finish() gives it no row.
    if (ours || result.outcome == TransactionResult::Outcome::NotWritten)
        m_waiting.reset();
    // No row of its own here, but the wait may be over, so held late replies are still released.
    if (result.cmdType != ReplyKind::Measurement || !ours)
        return flushLate();
    QueryRow r;
    r.line = line;
    r.address = result.request[0];
    r.function = result.request[1];
    r.wallMs = result.writtenWallMs;
    r.utcOffsetS = result.writtenUtcOffsetS;
    r.verdict = QStringLiteral("none");
    // Without a verdict the row keeps "none" and the time the query was written; with one, the
    // reply's time replaces it.
    if (result.reply.verdict) {
        const Exchange &e = result.reply;
        r.wallMs = e.wallMs;
        r.utcOffsetS = e.utcOffsetS;
        r.verdict = e.verdict->word();
        r.reply = e.bytes;
        for (std::size_t k = 0; k < r.values.size(); ++k)
            r.values[k] = e.reading(Reading::kMeasured[k]);
    }
    emit row(r);
    flushLate();
}

void QueryRows::flushLate()
{
    // The list is emptied before the first signal, so a slot that calls back in cannot emit the
    // same rows again.
    const QList<QueryRow> late = std::exchange(m_late, {});
    for (const QueryRow &r : late)
        emit row(r);
}

void QueryRows::finish()
{
    // Requests of other kinds wait here too, but leave no row.
    if (m_waiting && m_waiting->cmdType == ReplyKind::Measurement) {
        QueryRow r = rowOf(*m_waiting, m_waitingLine);
        emit row(r);
    }
    m_waiting.reset();
    flushLate();
}
