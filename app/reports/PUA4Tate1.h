// The breakdown estimate (内訳書) on A4 portrait: one line per level-1 item,
// 26 lines a page, the subtotal, discount and total on lines 24 to 26 of the
// last page, from "A4TateU1.v30" ("QA4TateU1.v30" for the era years 21 to 31).
#pragma once

#include "ReportModule.h"

namespace PUA4Tate1 {

const Reports::Module_Config& Config();
Reports::Report_Module& Module();

} // namespace PUA4Tate1
