// Registers, under the names the main window calls, the routines of the
// estimate list, the copy as new, the header screen, the profile window and the
// estimate sheet and execution budget tables.
#pragma once

namespace Estimate_Routines {
void Register();
}
