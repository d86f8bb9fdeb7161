// The breakdown estimate (内訳書) on A4 landscape: one line per level-1
// item, 17 lines a page, the subtotal, discount and total on lines 15 to 17
// of the last page, from the templates of the A4 landscape detail.
#pragma once

#include "ReportModule.h"

namespace PUA4Yoko1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PUA4Yoko1
