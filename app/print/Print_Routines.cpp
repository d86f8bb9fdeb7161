#include "Print_Routines.h"

#include "PFont1.h"
#include "POption1.h"
#include "PProgress.h"
#include "PrevWindow.h"
#include "RoutineNames.h"
#include "Routines.h"

namespace Print_Routines {

void Register()
{
    PFont1::Register_Routines();
    POption1::Register_Routines();
    PProgress::Install_Hooks();
    Routines::RegisterVoid(Routine_Names::PrevWindow_Unload, [](const QVariantList&) { PrevWindow::Unload_Window(); });
}

} // namespace Print_Routines
