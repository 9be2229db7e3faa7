#pragma once

#include "cli/arguments.h"

// records --due [--within DAYS]: each tag's last calibration, its verdict and due date, the
// soonest due first (overdue ones lead).
int printDue(const Arguments &args);
