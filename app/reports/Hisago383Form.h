// What the two modules of the pre-printed continuous form "ヒサゴ　３８３　連帳"
// share: the templates "Hisago383.v30" / "QHisago383.v30" (inches, 16 lines
// a page), the page header with the page number first, and the layout that
// leaves the form's printed rules off the paper in direct printing.
#pragma once

#include "ReportModule.h"

namespace Hisago383 {

inline constexpr int kLines = 16;

// "H_1" page number, "H_2" title, "H_3" estimate number, "H_4" to "H_6"
// era year, month and day of the estimate date.
std::vector<Reports::Header_Field> Header();

// The configuration both modules start from: name, templates, frame,
// preview label, the title keeping the template's font, the layout options.
Reports::Module_Config Base(const QString& name, const QString& labelPrefix);

} // namespace Hisago383
