// The routines the program's own start (main) registers, for tests that run
// the main window with every window of the program behind its menus.
#pragma once

#include "DBTool1.h"
#include "Dentaku.h"
#include "EditTanni.h"
#include "Q3Option1.h"
#include "Sort_Key.h"
#include "SeleWork1.h"
#include "StagingSortKey.h"
#include "Work1.h"
#include "Work12.h"
#include "Work13.h"
#include "GetCSV.h"
#include "Work2.h"
#include "GetCSV2.h"
#include "GetCSV3.h"
#include "GetCSV4.h"
#include "Work3.h"
#include "Work4.h"
#include "Work5.h"
#include "Estimate_Routines.h"
#include "KKyaku1.h"
#include "Mast_Routines.h"
#include "Main002.h"
#include "Main003.h"
#include "Print_Routines.h"

namespace frametest {

// The registrations of the program's own start (main).
inline void Register_Program_Routines()
{
    Estimate_Routines::Register();
    Detail_Routines::Register();
    KKyaku1::Register_Routines();
    Mast_Routines::Register();
    Main003::Register_Routines();
    DBTool1::Register_Routines();
    Print_Routines::Register();
    Dentaku::Register_Routines();
    EditTanni::Register_Routines();
    Q3Option1::Register_Routines();
    Sort_Key::Register_Routines();
    SeleWork1::Register_Routines();
    Work1::Register_Routines();
    Work12::Register_Routines();
    Work13::Register_Routines();
    GetCSV::Register_Routines();
    Work2::Register_Routines();
    GetCSV2::Register_Routines();
    Work3::Register_Routines();
    GetCSV3::Register_Routines();
    Work4::Register_Routines();
    GetCSV4::Register_Routines();
    Work5::Register_Routines();
    Staging_Sort_Key::Register_Routines();
}

} // namespace frametest
