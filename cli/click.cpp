/*
 * Passes a button click to the controller and turns its yes or no into an exit status, noting
 * unknown buttons.
 */
#include "cli/click.h"

#include "cli/arguments.h"
#include "cli/output.h"

int clickButton(Controller &controller, const Control &button, std::optional<Allowance> allowance)
{
    if (controller.click(button, allowance))
        return ExitCode::Ok;
    note(Cli::tr("internal error: the window has no button \"%1\" (please report this)")
             .arg(button.objectName()));
    return ExitCode::Internal;
}
