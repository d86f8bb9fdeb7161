/*
 * Configures a breakdown report field by field, without a shared base, and gives its
 * Breakdown_Gather the closing rows of the estimate.
 */
#include "PUA4Tate1.h"

#include "ReportShapes.h"

namespace PUA4Tate1 {

using namespace Reports;

namespace {

constexpr int kLines = 26;

Module_Config Make()
{
    Module_Config c;
    c.name = QStringLiteral("PUA4Tate1");
    c.templateFile = QStringLiteral("A4TateU1.v30");
    c.eraTemplateFile = QStringLiteral("QA4TateU1.v30");
    c.frameName = QStringLiteral("L2F01");
    c.labelPrefix = QStringLiteral("内訳 P");
    c.layoutSkips = {QStringLiteral("H_2")};
    c.writesBackPageNo = true;
    return Config_Of(std::move(c), {Estimate_Header(), Estimate_Line(Spec_Field::Left_Out), QStringLiteral("内　訳　書")}, kLines,
                     [](Field_Map map, int lines) {
                         return std::make_shared<Breakdown_Gather>(std::move(map), lines, Estimate_Closing());
                     });
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PUA4Tate1
