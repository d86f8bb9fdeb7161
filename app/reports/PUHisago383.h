// The breakdown estimate on the continuous form: one line per top-level
// item, 16 lines a page, then the subtotal, discount and total on lines 14
// to 16 (on a page of their own when the items reach line 13).
#pragma once

#include "ReportModule.h"

namespace PUHisago383 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PUHisago383
