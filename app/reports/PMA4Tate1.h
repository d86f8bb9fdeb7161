// The detail estimate on A4 portrait: every line of the execution budget
// table, 26 lines a page, from "A4TateM1.v30" ("QA4TateM1.v30" for the era
// years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PMA4Tate1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PMA4Tate1
