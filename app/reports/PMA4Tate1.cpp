#include "PMA4Tate1.h"

#include "ReportShapes.h"

namespace PMA4Tate1 {

using namespace Reports;

namespace {

constexpr int kLines = 26;

Module_Config Make()
{
    Field_Map map{Estimate_Header(), Estimate_Line(true), QStringLiteral("明　細　書")};
    Module_Config c;
    c.name = QStringLiteral("PMA4Tate1");
    c.templateFile = QStringLiteral("A4TateM1.v30");
    c.eraTemplateFile = QStringLiteral("QA4TateM1.v30");
    c.frameName = QStringLiteral("L2F01");
    c.labelPrefix = QStringLiteral("明細 P ");
    c.shape = Shape_Of(map, kLines);
    c.layoutSkips = {QStringLiteral("H_2")};
    c.gather = std::make_shared<Detail_Gather>(std::move(map), kLines);
    c.writesBackPageNo = false;
    return c;
}

} // namespace

const Module_Config& Config()
{
    static const Module_Config config = Make();
    return config;
}

Report_Module& Module()
{
    static Report_Module module(Config());
    return module;
}

} // namespace PMA4Tate1
