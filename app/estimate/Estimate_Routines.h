// Registers, under the names the main window calls, the routines of the
// estimate list, the copy as new and the profile window.
#pragma once

namespace Estimate_Routines {
void Register();
}
