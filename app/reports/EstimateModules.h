// The estimate body modules as configurations: a detail estimate (every line
// of the execution budget table, titled "明　細　書", labelled "明細 P " in
// the preview) or a breakdown estimate (one line per level-1 item, titled
// "内　訳　書", the subtotal, discount and total on the last three lines of
// its last page), from the module's name, its template files and the lines
// of its page. The title H_2 keeps the template's font on every one.
#pragma once

#include "ReportModule.h"
#include "ReportShapes.h"

namespace Reports {

// A module's templates: the plain file and the one of the era years 21 to
// 31, and, for a module printed in a blue frame too, the blue pair.
struct Template_Files {
    QString plain;
    QString era;
    QString blue{};      // empty for a module printed in black only
    QString blueEra{};
};

// The files of a module, for another that prints from the same templates.
Template_Files Files_Of(const Module_Config& config);

Module_Config Estimate_Detail(const QString& name, const Template_Files& files, int lines);

struct Breakdown_Page {
    int lines = 0;
    // The closing rows go to a page of their own when the page's first
    // unfilled line is this or later.
    int nextPageFrom = 0;
    Spec_Field spec = Spec_Field::Left_Out;
    QString labelPrefix;   // before the page number in the preview: "内訳 P "
};

Module_Config Estimate_Breakdown(const QString& name, const Template_Files& files, const Breakdown_Page& page);

// "*　計　*" (only with a discount), "*　値引き　*" (likewise) and
// "****　合計　****　　" in the name field of the last three lines, their
// amounts in the amount field, a negative one in parentheses.
Closing_Rule Estimate_Closing(int lines, int nextPageFrom);

} // namespace Reports
