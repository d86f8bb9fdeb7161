/*
 * Sets up a report module through the shared Estimate_Detail, with Module_Unit<Make> serving both
 * the configuration and the module.
 */
#include "PMA4Yoko1.h"

#include "EstimateModules.h"

namespace PMA4Yoko1 {

using namespace Reports;

namespace {

Module_Config Make()
{
    // The four names go in pairs, plain before era, the black frame's first.
    return Estimate_Detail(QStringLiteral("PMA4Yoko1"),
                           {QStringLiteral("A4BYoko1.v30"), QStringLiteral("QA4BYoko1.v30"),
                            QStringLiteral("A4CYoko1.v30"), QStringLiteral("QA4CYoko1.v30")},
                           17);
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMA4Yoko1
