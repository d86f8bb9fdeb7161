/*
 * Sets up a report module through the shared Estimate_Detail, with Module_Unit<Make> serving both
 * the configuration and the module.
 */
#include "PMB5Yoko1.h"

#include "EstimateModules.h"

namespace PMB5Yoko1 {

using namespace Reports;

namespace {

// The last argument is the lines per page and has to suit all four templates.
Module_Config Make()
{
    return Estimate_Detail(QStringLiteral("PMB5Yoko1"),
                           {QStringLiteral("B5BYoko1.v30"), QStringLiteral("QB5BYoko1.v30"),
                            QStringLiteral("B5CYoko1.v30"), QStringLiteral("QB5CYoko1.v30")},
                           15);
}

} // namespace

const Module_Config& Config() { return Module_Unit<Make>::Config(); }
Report_Module& Module() { return Module_Unit<Make>::Module(); }

} // namespace PMB5Yoko1
