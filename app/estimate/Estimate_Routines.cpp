/*
 * Gathers the registration of the estimate screens' named routines in one call, and adds the one
 * that opens the profile window modally.
 */
#include "Estimate_Routines.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Jikkou1.h"
#include "Main001.h"
#include "Mitumori1.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "SeleM1.h"
#include "User1.h"

namespace Estimate_Routines {

void Register()
{
    SeleM1::Register_Routines();
    Main001::Register_Routines();
    Mitumori1::Register_Routines();
    Jikkou1::Register_Routines();
    Routines::RegisterVoid(Routine_Names::User1_ShowModal, [](const QVariantList&) {
        // While User1_FLG is 1 a further request does nothing.
        if (Declare1::User1_FLG == 1)
            return;
        User1 window(MDIForm1::instance());
        window.ShowModal();
    });
}

} // namespace Estimate_Routines
