#pragma once

#include "cli/arguments.h"

// phcal-cli monitor: listens to the line (never writing), prints a line per frame as it is
// known (text, JSON, or the CSV on stdout), keeps the CSV and the pcap capture, and on stop
// (Ctrl-C, SIGTERM, --count frames, --duration) the summary by address on stderr. Returns the
// exit status.
int runMonitor(const Arguments &args);
