// The breakdown invoice on A4 portrait: the header page from
// "A4SMTateU1.v30" at the start of every run, the body pages from
// "A4STateU1.v30" (the "Q" pair when the print date's era year is 21 to
// 31), the print date on every page, the closing rows with or without tax.
#pragma once

#include "ReportModule.h"

namespace PUA4SMTate1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PUA4SMTate1
