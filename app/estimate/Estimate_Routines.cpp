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
#include "Windows.h"

namespace Estimate_Routines {

void Register()
{
    SeleM1::Register_Routines();
    Main001::Register_Routines();
    Mitumori1::Register_Routines();
    Jikkou1::Register_Routines();
    Windows::Register_Modal<User1>(Routine_Names::User1_ShowModal, QStringLiteral("User1"));
}

} // namespace Estimate_Routines
