/*
 * One registration call is passed on to the picker, the editor and the dialogs.
 */
#include "Mast_Routines.h"

#include "EditMast1.h"
#include "MastDialogs.h"
#include "SeleMast1.h"

namespace Mast_Routines {

void Register()
{
    SeleMast1::Register_Routines();
    EditMast1::Register_Routines();
    Mast_Dialogs::Register_Routines();
}

} // namespace Mast_Routines
