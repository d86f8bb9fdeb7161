/*
 * Connects the print windows to the rest of the program at start-up, by registered names and by a
 * hook through which the print command reaches the table cells.
 */
#include "Print_Routines.h"

#include "Jikkou1.h"
#include "PFont1.h"
#include "POption1.h"
#include "PProgress.h"
#include "PrevWindow.h"
#include "PrintDialogs.h"
#include "RoutineNames.h"
#include "Routines.h"

namespace Print_Routines {

void Register()
{
    PFont1::Register_Routines();
    POption1::Register_Routines();
    PProgress::Install_Hooks();
    // The print command takes a copy of the loaded table's cells.
    Print_Dialogs::Jikkou1_Cells = []() -> std::shared_ptr<const GridWindow::Cells> {
        const Jikkou1* table = Jikkou1::Loaded();
        // The empty deleter means this pointer owns nothing: it is good only while the loaded
        // table keeps its cells.
        return table ? std::shared_ptr<const GridWindow::Cells>(&table->Cells(), [](const GridWindow::Cells*) {})
                     : nullptr;
    };
    Routines::RegisterVoid(Routine_Names::PrevWindow_Unload, [](const QVariantList&) { PrevWindow::Unload_Window(); });
}

} // namespace Print_Routines
