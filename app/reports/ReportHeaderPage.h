// The detail estimate on A4 portrait with a header page: page 1 from the
// header template, the block ("Ko_1" … "Ko_8", tax figures, own company
// with its logo) and the first 16 lines; every further page from the body
// template "A4TateM1.v30" ("QA4TateM1.v30") with 26 lines.
#pragma once

#include "ReportModule.h"

namespace Reports {

// `headerFile`: "A4MTateM1.v30" or "A4MTateM2.v30"; its "Q" twin for the era years 21 to 31.
Module_Config Header_Page_Detail_Config(const QString& name, const QString& headerFile);

} // namespace Reports
