/*
 * Turns the header page breakdown into an invoice by passing its own closing rows and title, then
 * finishing with Invoice_Of.
 */
#include "PUA4SMTate1.h"

#include "ReportHeaderPage.h"
#include "ReportShapes.h"

namespace PUA4SMTate1 {

using namespace Reports;

namespace {

Module_Config Make()
{
    Module_Config c = Header_Page_Breakdown_Config(QStringLiteral("PUA4SMTate1"), QStringLiteral("A4SMTateU1.v30"),
                                                   Invoice_Closing(), QStringLiteral("請　　求　　書"));
    // The call above was given the header page's file only; these two name the body's templates.
    c.templateFile = QStringLiteral("A4STateU1.v30");
    c.eraTemplateFile = QStringLiteral("QA4STateU1.v30");
    return Invoice_Of(std::move(c));
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PUA4SMTate1
