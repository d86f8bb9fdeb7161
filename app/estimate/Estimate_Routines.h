// Registers, under the names the main window calls, the routines of the
// estimate list, the copy as new, the header screen and the profile window.
#pragma once

namespace Estimate_Routines {
void Register();
}
