// What the two execution budget modules share: the page header of five
// fields (no title field: the templates print their own) and 17 lines a page
// on A4 landscape.
#pragma once

#include "ReportModule.h"

namespace Budget_Form {

inline constexpr int kLines = 17;

// "H_1" estimate number, "H_3" page number, "H_4" to "H_6" era year, month
// and day of the estimate date.
std::vector<Reports::Header_Field> Header();

// The configuration both modules start from: name, templates, frame,
// preview label, the zero rule of the three flags.
Reports::Module_Config Base(const QString& name, const QString& templateFile, const QString& eraTemplateFile,
                            const QString& labelPrefix);

// The line fields both begin with: the item number and the name.
std::vector<Reports::Line_Field> Item_And_Name();

// The zero masks of the budget's computed figures: a cost amount follows
// quantity and cost, an amount quantity and unit price, a rate and a profit
// all three.
inline constexpr uint8_t kCostAmountMask = Reports::Zero_Quantity | Reports::Zero_Cost;
inline constexpr uint8_t kAmountMask = Reports::Zero_Quantity | Reports::Zero_Unit_Price;
inline constexpr uint8_t kAllMask = Reports::Zero_Quantity | Reports::Zero_Cost | Reports::Zero_Unit_Price;

} // namespace Budget_Form
