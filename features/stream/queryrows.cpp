#include "features/stream/queryrows.h"

#include "features/stream/exchangecsv.h"
#include "modbus/transactionstate.h"

namespace {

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

QString QueryRow::csvLine() const
{
    QString line = ExchangeCsv::isoTime(wallMs, utcOffsetS);
    line +=
        QLatin1Char(',') + QString::number(address) + QLatin1Char(',') + QString::number(function);
    for (const auto &v : values)
        line += QLatin1Char(',') + textOf(v);
    line += QLatin1Char(',') + verdict + QLatin1Char(',') + ExchangeCsv::hexBytes(reply);
    line += this->line.commPort ? QStringLiteral(",COM%1,").arg(this->line.commPort)
                                : QStringLiteral(",,");
    if (this->line.baud > 0)
        line += QString::number(this->line.baud);
    return line;
}

void QueryRows::take(const Exchange &e)
{
    if (e.isTx()) {
        // Another try of the query waiting: one row, with the last try's end.
        if (m_retrying && m_waiting && e.request == m_waiting->request) {
            m_retrying = false;
            m_unsound.reset();
            return;
        }
        m_retrying = false;
        finish();
        if (e.cmdType == ReplyKind::Measurement) {
            m_waiting = e;
            m_waitingLine = m_line ? m_line() : SensorLine();
        }
        m_unsound.reset();
        return;
    }
    if (!m_waiting || !e.verdict)
        return;
    if (!e.endsTransaction()) {
        // An unsound frame: the query still waits; it is the row's if nothing better comes.
        switch (e.verdict->kind) {
        case VerdictKind::Crc:
        case VerdictKind::Address:
        case VerdictKind::Function:
        case VerdictKind::Length:
        case VerdictKind::Early:
            m_unsound = e;
            break;
        default:
            break;
        }
        return;
    }
    if (e.isNoReplyMark() && e.retried) {
        m_retrying = true;
        return;
    }
    if (e.isNoReplyMark() && !m_unsound)
        return finish();
    // The last unsound frame is what came, when nothing answered.
    const Exchange reply = e.isNoReplyMark() ? *m_unsound : e;
    rowFor(reply);
}

void QueryRows::rowFor(const Exchange &e)
{
    QueryRow r = rowOf(*m_waiting, m_waitingLine);
    m_waiting.reset();
    m_unsound.reset();
    r.wallMs = e.wallMs;
    r.utcOffsetS = e.utcOffsetS;
    r.verdict = e.verdict->word();
    r.reply = e.bytes;
    for (std::size_t k = 0; k < r.values.size(); ++k)
        r.values[k] = e.reading(Reading::kMeasured[k]);
    emit row(r);
}

void QueryRows::finish()
{
    if (!m_waiting)
        return;
    const QueryRow r = rowOf(*m_waiting, m_waitingLine);
    m_waiting.reset();
    emit row(r);
}
