/*
 * Gives Cover_Config the name, paper A4 and form 1; Module_Unit turns Make into the configuration
 * and module handed out.
 */
#include "PA4Hyoushi1.h"

#include "ReportCover.h"

namespace PA4Hyoushi1 {

using namespace Reports;

namespace {

Module_Config Make() { return Cover_Config(QStringLiteral("PA4Hyoushi1"), QStringLiteral("A4"), 1); }

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PA4Hyoushi1
