#pragma once

#include "features/health/diagnosis.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// The diagnosis in words, in the language of the tool: what fired it, with its figures, and
// what to do about it.
class HealthText {
    Q_DECLARE_TR_FUNCTIONS(HealthText)
public:
    static QString evidence(const Finding &finding, std::chrono::seconds window);
    static QString remedy(const Finding &finding);
    // One line for the sensor: healthy with its figures, too few requests to judge, or the
    // rules that fired.
    static QString summary(const Diagnosis &diagnosis);
    // "3.1 ms", or "–" for none.
    static QString latency(std::optional<double> ms);
    // "5 min", or "90 s" for a span of no whole minutes.
    static QString duration(std::chrono::seconds span);
    // "99.5 %", or "–" for none.
    static QString ratio(std::optional<double> share);
};
