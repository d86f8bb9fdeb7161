// The cover on A4 landscape, general-purpose form: "A4BHyou2.v30" in the black
// frame, "A4CHyou2.v30" in the blue ("Q" twins for the era years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PA4Hyoushi2 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PA4Hyoushi2
