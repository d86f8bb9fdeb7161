/*
 * Describes a detail estimate of 26 lines a page; only the plain and era templates are given, so
 * the blue pair stays empty.
 */
#include "PMA4Tate1.h"

#include "EstimateModules.h"

namespace PMA4Tate1 {

using namespace Reports;

namespace {

Module_Config Make()
{
    return Estimate_Detail(QStringLiteral("PMA4Tate1"), {QStringLiteral("A4TateM1.v30"), QStringLiteral("QA4TateM1.v30")},
                           26);
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMA4Tate1
