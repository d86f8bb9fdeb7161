/*
 * Names the module and one template for Header_Page_Detail_Config, and keeps the configuration it
 * returns without changing any of it.
 */
#include "PMA4MTate2.h"

#include "ReportHeaderPage.h"

namespace PMA4MTate2 {

using namespace Reports;

namespace {

Module_Config Make() { return Header_Page_Detail_Config(QStringLiteral("PMA4MTate2"), QStringLiteral("A4MTateM2.v30")); }

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMA4MTate2
