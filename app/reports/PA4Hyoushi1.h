// The cover on A4 landscape, normal form: "A4BHyou1.v30" in the black
// frame, "A4CHyou1.v30" in the blue ("Q" twins for the era years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PA4Hyoushi1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PA4Hyoushi1
