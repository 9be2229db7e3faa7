#pragma once

#include "features/form/controller.h"

// A click of one of the window's buttons. phcal-cli clicks only buttons the window has, so
// one the controller does not know is a fault of this program, not of the command line: it
// says so on stderr. Returns ExitCode::Ok, or ExitCode::Internal for an unknown button.
int clickButton(Controller &controller, const Control &button);
