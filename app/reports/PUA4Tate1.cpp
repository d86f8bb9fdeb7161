#include "PUA4Tate1.h"

#include "EstimateModules.h"

namespace PUA4Tate1 {

using namespace Reports;

namespace {

// Items that end on line 22 or later send the closing rows to a page of
// their own; the page has no 規格・仕様 column.
Module_Config Make()
{
    return Estimate_Breakdown(QStringLiteral("PUA4Tate1"), {QStringLiteral("A4TateU1.v30"), QStringLiteral("QA4TateU1.v30")},
                              {.lines = 26, .nextPageFrom = 23, .spec = Spec_Field::Left_Out,
                               .labelPrefix = QStringLiteral("内訳 P")});
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PUA4Tate1
