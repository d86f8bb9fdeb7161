/*
 * Differs from the first A4 cover only in its name and the form number 2 passed to Cover_Config.
 */
#include "PA4Hyoushi2.h"

#include "ReportCover.h"

namespace PA4Hyoushi2 {

using namespace Reports;

namespace {

Module_Config Make() { return Cover_Config(QStringLiteral("PA4Hyoushi2"), QStringLiteral("A4"), 2); }

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PA4Hyoushi2
