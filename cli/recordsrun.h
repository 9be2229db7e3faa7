#pragma once

#include "cli/arguments.h"

// The records subcommand: the calibration records, newest first, narrowed by --tag and
// --address, as lines, JSON objects (--json) or CSV (--csv); or, with --certificate ID
// --out FILE, one record's certificate as PDF.
int runRecords(const Arguments &args);
// The records database --store names, or the default one.
QString storeOf(const Arguments &args);
