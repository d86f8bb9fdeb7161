#include "PUB5Yoko1.h"

#include "EstimateModules.h"
#include "PMB5Yoko1.h"

namespace PUB5Yoko1 {

using namespace Reports;

namespace {

// Items that end on line 12 or later (more than 11 on the last page) send
// the closing rows to a page of their own. A heading item (子 1) leaves its
// 規格・仕様 empty.
Module_Config Make()
{
    return Estimate_Breakdown(QStringLiteral("PUB5Yoko1"), Files_Of(PMB5Yoko1::Config()),
                              {.lines = 15, .nextPageFrom = 13, .spec = Spec_Field::Blank_On_Heading,
                               .labelPrefix = QStringLiteral("内訳 P ")});
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PUB5Yoko1
