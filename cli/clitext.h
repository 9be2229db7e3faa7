#pragma once

#include <QCoreApplication>

// The tool's own notes and errors in the locale's language: Cli::tr("..."). The hints stay
// English, and the keys of its results (pH=, baud=, the JSON fields) are not words to translate.
class Cli {
    Q_DECLARE_TR_FUNCTIONS(Cli)
};
