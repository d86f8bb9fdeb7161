/*
 * Builds a detail report on the settings of Hisago383::Base, adding the header, the line fields,
 * the title and a factory for its gather.
 */
#include "PMHisago383.h"

#include "Hisago383Form.h"
#include "ReportShapes.h"

namespace PMHisago383 {

using namespace Reports;

namespace {

Module_Config Make()
{
    Module_Config c = Hisago383::Base(QStringLiteral("PMHisago383"), QStringLiteral("明細 P "));
    c.progressAfterLoad = {70, 80};
    // c is moved away here, so a setting has to be made above this line.
    return Config_Of(std::move(c), {Hisago383::Header(), Estimate_Line(Spec_Field::Shown), QStringLiteral("明　細　書")},
                     Hisago383::kLines,
                     [](Field_Map map, int lines) { return std::make_shared<Detail_Gather>(std::move(map), lines); });
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMHisago383
