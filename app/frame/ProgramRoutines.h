// Every window routine the main window and the other windows call by name,
// registered as the program's start registers them.
#pragma once

namespace Program_Routines {

// The routines of the estimate, master, worksheet, maintenance, print, entry
// tool and import windows. The report modules register apart
// (Reports::Register_Modules).
void Register_All();

} // namespace Program_Routines
