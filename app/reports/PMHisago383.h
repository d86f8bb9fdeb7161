// The detail estimate on the continuous form: every line of the execution
// budget table, 16 lines a page, with the page breaks of the dialog.
#pragma once

#include "ReportModule.h"

namespace PMHisago383 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PMHisago383
