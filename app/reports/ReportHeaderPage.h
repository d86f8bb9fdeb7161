// The estimates on A4 portrait with a header page. The detail: page 1 from the
// header template, the block ("Ko_1" … "Ko_8", tax figures, own company
// with its logo) and the first 16 lines; every further page from the body
// template "A4TateM1.v30" ("QA4TateM1.v30") with 26 lines.
#pragma once

#include "ReportModule.h"

namespace Reports {

// `headerFile`: "A4MTateM1.v30" or "A4MTateM2.v30"; its "Q" twin for the era years 21 to 31.
Module_Config Header_Page_Detail_Config(const QString& name, const QString& headerFile);

// The breakdown estimate with a header page: the header page at the start
// of every run with the block and the first 16 items, the closing rows in a
// page's last three lines; the body pages from "A4TateU1.v30"
// ("QA4TateU1.v30") with 26 items. `headerFile`: "A4MTateU1.v30" or "A4MTateU2.v30".
Module_Config Header_Page_Breakdown_Config(const QString& name, const QString& headerFile);

} // namespace Reports
