// The detail estimate on A4 landscape: every line of the execution budget
// table, 17 lines a page, in a black frame from "A4BYoko1.v30" or a blue one
// from "A4CYoko1.v30" ("QA4BYoko1.v30", "QA4CYoko1.v30" for the era years 21
// to 31).
#pragma once

#include "ReportModule.h"

namespace PMA4Yoko1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PMA4Yoko1
