#pragma once

#include "features/form/controller.h"

// A click of one of the window's buttons. phcal-cli clicks only buttons the window has, so
// one the controller does not know is a fault of this program, not of the command line: it
// says so on stderr. Returns ExitCode::Ok, or ExitCode::Internal for an unknown button.
// allowance: what the request the click sends is allowed (the window's own without one).
int clickButton(Controller &controller, const Control &button,
                std::optional<Allowance> allowance = {});
