/*
 * Supplies the parts common to the budget modules, which a module takes as values and completes
 * with its own settings.
 */
#include "BudgetForm.h"

namespace Budget_Form {

using namespace Reports;

std::vector<Header_Field> Header()
{
    return {{QStringLiteral("H_1"), Header_Kind::Estimate_No}, {QStringLiteral("H_3"), Header_Kind::Page_No},
            {QStringLiteral("H_4"), Header_Kind::Era_Year},    {QStringLiteral("H_5"), Header_Kind::Month},
            {QStringLiteral("H_6"), Header_Kind::Day}};
}

Module_Config Base(const QString& name, const QString& templateFile, const QString& eraTemplateFile,
                   const QString& labelPrefix)
{
    // Only the shared values are set; the others keep the defaults of Module_Config until the
    // caller changes them.
    Module_Config c;
    c.name = name;
    c.templateFile = templateFile;
    c.eraTemplateFile = eraTemplateFile;
    c.frameName = QStringLiteral("L2F01");
    c.labelPrefix = labelPrefix;
    c.zeroByFlags = true;
    return c;
}

std::vector<Line_Field> Item_And_Name()
{
    // The second part of each entry says how the cell is turned into text: the Col_Kaisou cell
    // goes through Item_No, the name is taken as Text.
    return {{QStringLiteral("N_"), Field_Kind::Item_No, Col_Kaisou}, {QStringLiteral("M_"), Field_Kind::Text, Col_Name}};
}

} // namespace Budget_Form
