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
// The same with closing rows and a body title of its own.
Module_Config Header_Page_Breakdown_Config(const QString& name, const QString& headerFile, Closing_Rule closing,
                                           const QString& title);

// An invoice of either kind: the header page's block with the tax rate line
// and its amount, the bank lines and the registration number, the
// customer's address and postcode, the issuer's name beside the logo; the
// templates chosen by the print date, which every page prints.
Module_Config Invoice_Of(Module_Config c);

} // namespace Reports
