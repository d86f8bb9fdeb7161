/*
 * Configures a breakdown report on the Hisago383 base and defines the closing rows that its gather
 * places after the items.
 */
#include "PUHisago383.h"

#include "Hisago383Form.h"
#include "ReportShapes.h"

namespace PUHisago383 {

using namespace Reports;

namespace {

Closing_Rule Closing()
{
    Closing_Rule c;
    c.nextPageFrom = 13;   // data on line 12 or later: the closing rows take a page of their own
    // Equals the 3 in the discount row below; change both together.
    c.discountRowAfterLast = 3;
    c.labelFamily = QStringLiteral("M_");
    c.amountFamily = QStringLiteral("Ki_");
    c.sign = Sign_Form::Parenthesised;
    // The blanks roughly centre the captions: counting a full-width character as two, the middles
    // fall at 18 + 4 = 22, 15 + 6 = 21 and 11 + 10 = 21.
    c.rows = {{14, QString(18, u' ') + QStringLiteral("*　計　*"), 2, true},
              {15, QString(15, u' ') + QStringLiteral("*　値引き　*"), 3, true},
              {16, QString(11, u' ') + QStringLiteral("****　合計　****　　"), 4, false}};
    return c;
}

Module_Config Make()
{
    Module_Config c = Hisago383::Base(QStringLiteral("PUHisago383"), QStringLiteral("内訳 P "));
    c.writesBackPageNo = true;
    c.writesBackAfterLaterFailure = true;
    return Config_Of(std::move(c),
                     {Hisago383::Header(), Estimate_Line(Spec_Field::Blank_On_Heading), QStringLiteral("内　訳　書")},
                     Hisago383::kLines, [](Field_Map map, int lines) {
                         return std::make_shared<Breakdown_Gather>(std::move(map), lines, Closing());
                     });
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PUHisago383
