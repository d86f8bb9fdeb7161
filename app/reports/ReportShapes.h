// The fields the body reports share: the page header of six fields, the
// fields of an estimate line and the page shape they make.
#pragma once

#include "ReportGather.h"

namespace Reports {

// "H_1" estimate number, "H_2" title, "H_3" page number, "H_4" to "H_6"
// era year, month and day of the estimate date.
std::vector<Header_Field> Estimate_Header();

// How an estimate line shows its 規格・仕様.
enum class Spec_Field {
    Left_Out,          // the line has no such field
    Shown,             // the cell's text on every row
    Blank_On_Heading,  // the cell's text, but nothing on a row whose 子 is 1
};

// The estimate line: item number, name, 規格・仕様 as `spec` says, unit,
// quantity, unit price, amount, remarks.
std::vector<Line_Field> Estimate_Line(Spec_Field spec);

// The invoice's closing rows: without tax those of the estimate; with it
// 計 and 値引き when there is a discount, then 消費税 and 合計(税込) as the
// totals panel shows them, on the last four lines.
Closing_Rule Invoice_Closing();

// The shape of a map: its header fields and its families of `lines` lines.
Page_Shape Shape_Of(const Field_Map& map, int lines);

} // namespace Reports
