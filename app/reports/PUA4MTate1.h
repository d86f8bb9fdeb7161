// The breakdown estimate on A4 portrait with a header page from
// "A4MTateU1.v30" ("QA4MTateU1.v30" for the era years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PUA4MTate1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PUA4MTate1
