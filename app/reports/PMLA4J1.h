// The execution budget as detail lines: every line of the table with its
// cost, cost amount, profit rate and profit, 17 lines a page, from
// "LA4JM1.v30" ("QLA4JM1.v30" for the era years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PMLA4J1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PMLA4J1
