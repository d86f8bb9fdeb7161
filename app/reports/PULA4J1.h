// The execution budget as breakdown items: one line per top-level item with
// its cost amount, profit rate, amount and profit, 17 lines a page, then the
// subtotal, discount and total on lines 15 to 17, from "LA4JU1.v30"
// ("QLA4JU1.v30" for the era years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PULA4J1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PULA4J1
