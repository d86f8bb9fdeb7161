/*
 * Requests form 1 of the cover on B5 from Cover_Config, and hands out the result by reference
 * through Module_Unit.
 */
#include "PB5Hyoushi1.h"

#include "ReportCover.h"

namespace PB5Hyoushi1 {

using namespace Reports;

namespace {

Module_Config Make() { return Cover_Config(QStringLiteral("PB5Hyoushi1"), QStringLiteral("B5"), 1); }

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PB5Hyoushi1
