// The breakdown estimate (内訳書) on B5 landscape: one line per level-1
// item, 15 lines a page, the subtotal, discount and total on lines 13 to 15
// of the last page, from the templates of the B5 landscape detail.
#pragma once

#include "ReportModule.h"

namespace PUB5Yoko1 {

const Reports::Module_Config& Config();
// The module with its state, as the print run calls it.
Reports::Report_Module& Module();

} // namespace PUB5Yoko1
