#pragma once

#include "cli/arguments.h"

#include <QString>

// The files a run writes to: standard output (the results, or the stream that takes their
// place: poll --csv -, records --out -), standard error (its notes), --csv, --trace and --out.
// Two of them in one file would interleave into neither, so such a run is refused before the
// port opens. Files are compared by device and inode, whatever names them; an output named
// as standard output or error (/dev/stderr) is that descriptor, written through.

// Empty, or the one line that says which two outputs share a file.
QString sharedOutputError(const Arguments &args);

// Whether standard output carries a stream of its own format (the CSV log, a certificate), in
// which no JSON line may go.
bool stdoutIsStream(const Arguments &args);
