/*
 * Builds the configurations of the estimate bodies in two steps: Own fills in names, templates and
 * page options, then Config_Of adds the header, line fields, title, line count and a factory for
 * the object that gathers the lines. Detail and breakdown differ in that gatherer, and the
 * breakdown's also carries a closing rule.
 */
#include "EstimateModules.h"

namespace Reports {

namespace {

Module_Config Own(const QString& name, const Template_Files& files, const QString& labelPrefix, bool writesBack)
{
    Module_Config c;
    c.name = name;
    c.templateFile = files.plain;
    c.eraTemplateFile = files.era;
    c.blueTemplateFile = files.blue;
    c.blueEraTemplateFile = files.blueEra;
    c.frameName = QStringLiteral("L2F01");
    c.labelPrefix = labelPrefix;
    c.layoutSkips = {QStringLiteral("H_2")};
    // True for a breakdown, whose page counter goes back to the caller so that numbering can
    // continue; false for a detail.
    c.writesBackPageNo = writesBack;
    return c;
}

} // namespace

Template_Files Files_Of(const Module_Config& config)
{
    // Filled by position, so the order must follow the members of Template_Files.
    return {config.templateFile, config.eraTemplateFile, config.blueTemplateFile, config.blueEraTemplateFile};
}

Module_Config Estimate_Detail(const QString& name, const Template_Files& files, int lines)
{
    return Config_Of(Own(name, files, QStringLiteral("明細 P "), false),
                     {Estimate_Header(), Estimate_Line(Spec_Field::Shown), QStringLiteral("明　細　書")}, lines,
                     [](Field_Map map, int n) { return std::make_shared<Detail_Gather>(std::move(map), n); });
}

Module_Config Estimate_Breakdown(const QString& name, const Template_Files& files, const Breakdown_Page& page)
{
    // Worked out here and captured by value, so the factory can still use it after this function
    // has returned.
    const Closing_Rule closing = Estimate_Closing(page.lines, page.nextPageFrom);
    return Config_Of(Own(name, files, page.labelPrefix, true),
                     {Estimate_Header(), Estimate_Line(page.spec), QStringLiteral("内　訳　書")}, page.lines,
                     [closing](Field_Map map, int n) {
                         return std::make_shared<Breakdown_Gather>(std::move(map), n, closing);
                     });
}

Closing_Rule Estimate_Closing(int lines, int nextPageFrom)
{
    Closing_Rule c;
    c.nextPageFrom = nextPageFrom;
    c.discountRowAfterLast = 3;
    c.labelFamily = QStringLiteral("M_");
    c.amountFamily = QStringLiteral("Ki_");
    c.sign = Sign_Form::Parenthesised;
    // Counted back from the page's last line: with 26 lines the rows stand on 24, 25 and 26. The
    // leading spaces shrink from 18 to 15 to 11 as the labels grow longer.
    c.rows = {{lines - 2, QString(18, u' ') + QStringLiteral("*　計　*"), 2, true},
              {lines - 1, QString(15, u' ') + QStringLiteral("*　値引き　*"), 3, true},
              {lines, QString(11, u' ') + QStringLiteral("****　合計　****　　"), 4, false}};
    return c;
}

} // namespace Reports
