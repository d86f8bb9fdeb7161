/*
 * Starts from the detail configuration with a header page, swaps in its own body templates and
 * turns the result into an invoice.
 */
#include "PMA4SMTate1.h"

#include "ReportHeaderPage.h"

namespace PMA4SMTate1 {

using namespace Reports;

namespace {

Module_Config Make()
{
    Module_Config c = Header_Page_Detail_Config(QStringLiteral("PMA4SMTate1"), QStringLiteral("A4SMTateM1.v30"));
    // Set before Invoice_Of, because c is moved into that call.
    c.templateFile = QStringLiteral("A4STateM1.v30");
    c.eraTemplateFile = QStringLiteral("QA4STateM1.v30");
    return Invoice_Of(std::move(c));
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMA4SMTate1
