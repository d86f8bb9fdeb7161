// What a module's template asks of the layout beyond the offsets and the
// print font: a printed form to leave off the paper when printing straight
// to the printer, and the unit its positions are in.
#pragma once

#include <QString>

namespace kt::control {
class CWRReport;
}

namespace Reports {

struct Layout_Options {
    // The frame "L1F01" (layer 1) holds rules the paper already carries:
    // made invisible in mode "print"; the preview still shows it.
    bool hideFormWhenPrinting = false;
    // The offsets are typed in millimetres; a template laid out in inches
    // divides them by 25.4.
    double offsetDivisor = 1;
};

// Hides the printed form when the options and the mode ask for it.
void Hide_Printed_Form(kt::control::CWRReport& report, const Layout_Options& options, const QString& mode);

} // namespace Reports
