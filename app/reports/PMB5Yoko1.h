// The detail estimate on B5 landscape: every line of the execution budget
// table, 15 lines a page, in a black frame from "B5BYoko1.v30" or a blue one
// from "B5CYoko1.v30" ("QB5BYoko1.v30", "QB5CYoko1.v30" for the era years 21
// to 31).
#pragma once

#include "ReportModule.h"

namespace PMB5Yoko1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PMB5Yoko1
