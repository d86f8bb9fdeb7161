/*
 * Configures a breakdown report on the budget form. Make takes the base from Budget_Form, adds the
 * line fields of Budget_Line and hands the rule from Closing to each Breakdown_Gather it creates.
 * The closing rows write into the same field families as the item lines, so a family renamed in
 * one has to be renamed in the other.
 */
#include "PULA4J1.h"

#include "BudgetForm.h"

namespace PULA4J1 {

using namespace Reports;

namespace {

std::vector<Line_Field> Budget_Line()
{
    using namespace Budget_Form;
    std::vector<Line_Field> fields = Item_And_Name();
    fields.insert(fields.end(), {Figure(QStringLiteral("JK_"), Col_Cost_Amount, kCostAmountMask),
                                 Figure(QStringLiteral("R_"), Col_Rate, kAllMask, false, Number_Form::Plain),
                                 Figure(QStringLiteral("MK_"), Col_Amount, kAmountMask),
                                 Figure(QStringLiteral("RK_"), Col_Profit, kAllMask),
                                 {QStringLiteral("Te_"), Field_Kind::Text, Col_Remarks}});
    return fields;
}

Closing_Rule Closing()
{
    // Shared by the subtotal and the total; each row reads these columns from its own table row.
    const Closing_Cell costAmount{QStringLiteral("JK_"), Cell_Form::Amount, Col_Cost_Amount};
    const Closing_Cell profit{QStringLiteral("RK_"), Cell_Form::Amount, Col_Profit};
    Closing_Rule c;
    c.nextPageFrom = 14;   // items on line 13 or later: the closing rows take a page of their own
    c.discountRowAfterLast = 3;
    c.labelFamily = QStringLiteral("M_");
    c.amountFamily = QStringLiteral("MK_");
    c.sign = Sign_Form::Leading_Minus;
    // A negative rate of -5.5 prints as "(5.5)" in the subtotal but as "-5.5" in the total.
    c.rows = {{15, QString(18, u' ') + QStringLiteral("*　計　*"), 2, true,
               {costAmount, {QStringLiteral("R_"), Cell_Form::Rate_In_Parentheses, Col_Rate}, profit}},
              {16, QString(15, u' ') + QStringLiteral("*　値引き　*"), 3, true,
               {{QStringLiteral("RK_"), Cell_Form::Copy, 0, QStringLiteral("MK_")}}},
              {17, QString(11, u' ') + QStringLiteral("****　合計　****　　"), 4, false,
               {costAmount, {QStringLiteral("R_"), Cell_Form::Rate, Col_Rate}, profit}}};
    return c;
}

Module_Config Make()
{
    Module_Config c = Budget_Form::Base(QStringLiteral("PULA4J1"), QStringLiteral("LA4JU1.v30"),
                                        QStringLiteral("QLA4JU1.v30"), QStringLiteral("内訳 P "));
    c.writesBackPageNo = true;
    return Config_Of(std::move(c), {Budget_Form::Header(), Budget_Line(), QString()}, Budget_Form::kLines,
                     [](Field_Map map, int lines) {
                         return std::make_shared<Breakdown_Gather>(std::move(map), lines, Closing());
                     });
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PULA4J1
