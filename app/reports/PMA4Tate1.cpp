#include "PMA4Tate1.h"

#include "ReportShapes.h"

namespace PMA4Tate1 {

using namespace Reports;

namespace {

constexpr int kLines = 26;

Module_Config Make()
{
    Module_Config c;
    c.name = QStringLiteral("PMA4Tate1");
    c.templateFile = QStringLiteral("A4TateM1.v30");
    c.eraTemplateFile = QStringLiteral("QA4TateM1.v30");
    c.frameName = QStringLiteral("L2F01");
    c.labelPrefix = QStringLiteral("明細 P ");
    c.layoutSkips = {QStringLiteral("H_2")};
    c.writesBackPageNo = false;
    return Config_Of(std::move(c), {Estimate_Header(), Estimate_Line(Spec_Field::Shown), QStringLiteral("明　細　書")}, kLines,
                     [](Field_Map map, int lines) { return std::make_shared<Detail_Gather>(std::move(map), lines); });
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMA4Tate1
