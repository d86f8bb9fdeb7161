// The cover on JIS B5 landscape, general-purpose form: "B5BHyou2.v30" in the black
// frame, "B5CHyou2.v30" in the blue ("Q" twins for the era years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PB5Hyoushi2 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PB5Hyoushi2
