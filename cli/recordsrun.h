#pragma once

#include "cli/arguments.h"

#include <QCoreApplication>

#include <memory>

// The records subcommand: the calibration records, newest first, narrowed by --tag and
// --address, as lines, JSON objects (--json) or CSV (--csv); or, with --certificate ID
// --out FILE, one record's certificate as PDF.
int runRecords(const Arguments &args);

// The application object of the run: a certificate draws text, which takes Qt GUI (on its
// offscreen platform when no other is set, so it runs without a display); everything else
// runs on Qt Core alone and starts faster.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv);
