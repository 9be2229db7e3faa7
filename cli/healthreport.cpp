/*
 * Collects per-sensor health on a board while the report lives, then diagnoses and prints it on
 * request. The constructor connects the transport's exchanges to the board, and the destructor
 * cuts that connection. Printing reads the board without changing it: JSON goes out sensor by
 * sensor, while text is gathered first, because the table comes before the diagnoses.
 */
#include "cli/healthreport.h"

#include "cli/arguments.h"
#include "cli/output.h"
#include "features/health/healthjson.h"
#include "features/health/healthtable.h"
#include "features/health/healthtext.h"
#include "features/health/porthealth.h"
#include "modbus/transport.h"
#include "port/commport.h"

#include <QJsonDocument>

HealthReport::HealthReport(Transport &transport, const CommPort &port, std::chrono::seconds window)
    : m_port(port)
{
    m_board.setWindow(window);
    m_feed = PortHealth::feed(transport, port, m_board, &transport);
}

HealthReport::~HealthReport()
{
    // The feed was given m_board, which is destroyed after this body, so the connection must end
    // first.
    QObject::disconnect(m_feed);
}

int HealthReport::print(bool json, FILE *stream, bool &healthy) const
{
    // One clock reading serves all sensors, so their figures refer to the same moment.
    const qint64 now = HealthBoard::nowNs();
    const LineFacts facts = PortHealth::lineFacts(m_port);
    // Stays true when no sensor was seen; after a failed JSON write it covers only the sensors
    // reached.
    healthy = true;
    QList<QStringList> rows;
    QStringList details;
    for (const SensorKey &key : m_board.sensors()) {
        const SensorHealth &health = *m_board.find(key);
        const Diagnosis d = diagnose(health, now, facts);
        healthy = healthy && d.findings.isEmpty();
        if (json) {
            const QJsonObject o = healthJson(key, health, d, now, m_port.deviceName());
            if (const int status =
                    reported(writeOut(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n'));
                status != ExitCode::Ok)
                return status;
            continue;
        }
        rows.append(HealthTable::row(key, health, d, now));
        const QString who = Cli::tr("address %1").arg(key.address);
        if (d.findings.isEmpty())
            details.append(QStringLiteral("%1: %2").arg(who, HealthText::summary(d)));
        for (const Finding &f : d.findings) {
            details.append(QStringLiteral("%1: %2: %3")
                               .arg(who, ruleName(f.rule), HealthText::evidence(f, d.window)));
            details.append(QStringLiteral("  ") + HealthText::remedy(f));
        }
    }
    if (json)
        return ExitCode::Ok;
    QStringList lines = HealthTable::aligned(HealthTable::columns(), rows);
    lines.append(details);
    for (const QString &line : std::as_const(lines)) {
        if (stream != stdout) {
            writeLine(stream, line);
            continue;
        }
        // Only writes to stdout can end the report early with their status; other streams go
        // through writeLine unchecked here.
        if (const int status = reported(writeOut((line + QLatin1Char('\n')).toUtf8()));
            status != ExitCode::Ok)
            return status;
    }
    return ExitCode::Ok;
}
