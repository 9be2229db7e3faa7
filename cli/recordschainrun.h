#pragma once

#include "cli/arguments.h"

// records --verify: walks the store's chain; whole (exit 0) or the first record that does not
// match (exit 6). records --head: the last record's number and hash, to keep elsewhere.
int verifyChain(const Arguments &args);
int printHead(const Arguments &args);
