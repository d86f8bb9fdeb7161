// What the two execution budget modules share: the page header of five
// fields (no title field: the templates print their own) and 17 lines a page
// on A4 landscape.
#pragma once

#include "ReportGather.h"

namespace Budget_Form {

inline constexpr int kLines = 17;

// "H_1" estimate number, "H_3" page number, "H_4" to "H_6" era year, month
// and day of the estimate date.
std::vector<Reports::Header_Field> Header();

// The zero masks of the budget's computed figures: a cost amount follows
// quantity and cost, an amount quantity and unit price, a rate and a profit
// all three.
inline constexpr uint8_t kCostAmountMask = Reports::Zero_Quantity | Reports::Zero_Cost;
inline constexpr uint8_t kAmountMask = Reports::Zero_Quantity | Reports::Zero_Unit_Price;
inline constexpr uint8_t kAllMask = Reports::Zero_Quantity | Reports::Zero_Cost | Reports::Zero_Unit_Price;

} // namespace Budget_Form
