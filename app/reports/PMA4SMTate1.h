// The detail invoice on A4 portrait: the header page from "A4SMTateM1.v30",
// the body pages from "A4STateM1.v30" (the "Q" pair when the print date's
// era year is 21 to 31), the print date on every page.
#pragma once

#include "ReportModule.h"

namespace PMA4SMTate1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PMA4SMTate1
