#pragma once

#include <QCoreApplication>

// The simulator's own words in the locale's language: Sim::tr("..."). Its commands, the "ok"
// and "error: " of its answers and the keys of its stats are a protocol and stay as they are.
class Sim {
    Q_DECLARE_TR_FUNCTIONS(Sim)
};
