#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// A rule of the line the user may force: auto follows what the port is.
enum class LineSetting { Auto, On, Off };
// "auto", "on", "off"; none for another text.
std::optional<LineSetting> lineSettingFrom(const QString &text);
QString lineSettingName(LineSetting setting);

// How replies are judged on one port, as the transaction takes them.
struct LineRules {
    // The rate on the line (10 bits a byte); none for a network port.
    std::optional<qint32> rate;
    // A reply cannot be complete before the request and the reply have crossed the line at
    // that rate: one that is, is not this request's answer.
    bool lineTiming = false;
    // Auto: the request's own bytes coming back first are the adapter's echo where their
    // content (a read's reply never equals its request) or, with line timing, their time
    // tells. On: expected before every reply. Off: never looked for.
    LineSetting adapterEcho = LineSetting::Auto;
    // What the port adds to every wait (a USB adapter's latency timer, a network allowance).
    std::chrono::microseconds latency{0};
};

// The time bytes take on the line at rate, 10 bits each; none without a rate.
std::chrono::nanoseconds lineTime(int bytes, std::optional<qint32> rate);
