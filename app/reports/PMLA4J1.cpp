/*
 * Builds the configuration of a detail report on the budget form. Budget_Form supplies the base
 * settings, the header and the line count; only the line fields and the two template names are set
 * here.
 */
#include "PMLA4J1.h"

#include "BudgetForm.h"

namespace PMLA4J1 {

using namespace Reports;

namespace {

// Starts from the item and name fields of Budget_Form and appends the rest, each entry pairing a
// field family with the table column it shows.
std::vector<Line_Field> Budget_Line()
{
    using namespace Budget_Form;
    std::vector<Line_Field> fields = Item_And_Name();
    // Quantity, cost and unit price take a Zero_ rule, while the amounts, the rate and the profit
    // take a mask constant.
    fields.insert(fields.end(), {{QStringLiteral("K_"), Field_Kind::Text, Col_Spec},
                                 {QStringLiteral("T_"), Field_Kind::Text, Col_Unit},
                                 Figure(QStringLiteral("S_"), Col_Qty, Zero_Quantity, true),
                                 Figure(QStringLiteral("G_"), Col_Cost, Zero_Cost, true),
                                 Figure(QStringLiteral("GK_"), Col_Cost_Amount, kCostAmountMask),
                                 Figure(QStringLiteral("R_"), Col_Rate, kAllMask),
                                 Figure(QStringLiteral("Ta_"), Col_Price, Zero_Unit_Price, true),
                                 Figure(QStringLiteral("Ki_"), Col_Amount, kAmountMask),
                                 Figure(QStringLiteral("Ri_"), Col_Profit, kAllMask),
                                 {QStringLiteral("Te_"), Field_Kind::Text, Col_Remarks}});
    return fields;
}

Module_Config Make()
{
    Module_Config c = Budget_Form::Base(QStringLiteral("PMLA4J1"), QStringLiteral("LA4JM1.v30"),
                                        QStringLiteral("QLA4JM1.v30"), QStringLiteral("明細 P "));
    // The factory makes a new Detail_Gather on each call, so the configuration itself holds no
    // gather.
    return Config_Of(std::move(c), {Budget_Form::Header(), Budget_Line(), QString()}, Budget_Form::kLines,
                     [](Field_Map map, int lines) { return std::make_shared<Detail_Gather>(std::move(map), lines); });
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMLA4J1
