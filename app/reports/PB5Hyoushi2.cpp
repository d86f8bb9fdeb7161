/*
 * Combines paper B5 with form 2 in Cover_Config; the name passed matches the namespace, as in the
 * other covers.
 */
#include "PB5Hyoushi2.h"

#include "ReportCover.h"

namespace PB5Hyoushi2 {

using namespace Reports;

namespace {

Module_Config Make() { return Cover_Config(QStringLiteral("PB5Hyoushi2"), QStringLiteral("B5"), 2); }

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PB5Hyoushi2
