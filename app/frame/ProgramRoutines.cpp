/*
 * Calls the registration function of each window module in turn, and keeps nothing itself. It has
 * to run before a routine is called by name, since a name not yet registered has nothing behind
 * it. A new module with named routines needs its include and its call here, besides its rows in
 * the list of names; leaving out the call still compiles, and shows only when the name is used.
 */
#include "ProgramRoutines.h"

#include "DBTool1.h"
#include "Dentaku.h"
#include "EditTanni.h"
#include "Estimate_Routines.h"
#include "GetCSV.h"
#include "GetCSV2.h"
#include "GetCSV3.h"
#include "GetCSV4.h"
#include "KKyaku1.h"
#include "Main002.h"
#include "Main003.h"
#include "Mast_Routines.h"
#include "Print_Routines.h"
#include "Q3Option1.h"
#include "SeleWork1.h"
#include "Sort_Key.h"
#include "StagingSortKey.h"
#include "Work1.h"
#include "Work12.h"
#include "Work13.h"
#include "Work2.h"
#include "Work3.h"
#include "Work4.h"
#include "Work5.h"

namespace Program_Routines {

void Register_All()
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

} // namespace Program_Routines
