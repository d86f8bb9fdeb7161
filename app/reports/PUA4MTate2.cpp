/*
 * Defines a breakdown report by its name and header page template alone;
 * Header_Page_Breakdown_Config settles the rest, closing rows and title included.
 */
#include "PUA4MTate2.h"

#include "ReportHeaderPage.h"

namespace PUA4MTate2 {

using namespace Reports;

namespace {

Module_Config Make() { return Header_Page_Breakdown_Config(QStringLiteral("PUA4MTate2"), QStringLiteral("A4MTateU2.v30")); }

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PUA4MTate2
