/*
 * Lays out sensors' health as rows of text. columns() gives the headings, row() the cells of one
 * sensor, and aligned() pads both into lines. Headings and cells are matched by position alone, so
 * a column added or moved in one must be changed in the other.
 */
#include "features/health/healthtable.h"

#include "features/health/healthtext.h"

#include <algorithm>

QStringList HealthTable::columns()
{
    return {tr("port"),     tr("baud"), tr("address"), tr("requests"), tr("sound"),
            tr("last min"), tr("p50"),  tr("p99"),     tr("max"),      tr("diagnosis")};
}

QString HealthTable::state(const Diagnosis &diagnosis)
{
    // Findings come before the count of requests, so a rule that fired shows even where judged()
    // is false. Rule names are not translated, the other two words are.
    if (!diagnosis.findings.isEmpty()) {
        QStringList names;
        for (const Finding &f : diagnosis.findings)
            names.append(ruleName(f.rule));
        return names.join(QStringLiteral(", "));
    }
    return diagnosis.judged() ? tr("healthy") : tr("too few requests");
}

QStringList HealthTable::row(const SensorKey &key, const SensorHealth &health,
                             const Diagnosis &diagnosis, qint64 nowNs)
{
    const HealthTally &t = health.total();
    return {key.port,
            key.baud ? QString::number(key.baud) : QStringLiteral("–"),
            QString::number(key.address),
            QString::number(t.requests),
            HealthText::ratio(t.soundRatio()),
            HealthText::ratio(health.lastMinute(nowNs).soundRatio()),
            HealthText::latency(t.latency.percentile(0.5)),
            HealthText::latency(t.latency.percentile(0.99)),
            HealthText::latency(t.latency.max()),
            state(diagnosis)};
}

QStringList HealthTable::aligned(const QStringList &header, const QList<QStringList> &rows)
{
    QList<qsizetype> widths;
    for (const QString &h : header)
        widths.append(h.size());
    // Cells beyond the header's columns have no width to widen and are skipped.
    for (const QStringList &r : rows)
        for (qsizetype i = 0; i < r.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], r[i].size());
    const auto line = [&widths](const QStringList &cells) {
        QString out;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const bool last = i + 1 == cells.size();
            // The last cell gets no padding, so lines carry no trailing blanks. It is also the
            // only one that may lie beyond the header's columns, as it reads no width. A widest
            // cell of 12 characters makes its column take 14.
            out += last ? cells[i] : cells[i].leftJustified(widths[i]) + QStringLiteral("  ");
        }
        return out;
    };
    QStringList out{line(header)};
    for (const QStringList &r : rows)
        out.append(line(r));
    return out;
}
