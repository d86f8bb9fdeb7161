/*
 * Makes the form's frame on layer 1 invisible for direct printing; the mode must be exactly
 * "print", and otherwise the report is not touched.
 */
#include "ReportLayoutOptions.h"

#include "CWRLayer.h"
#include "ControlConstants.h"
#include "CWRObject.h"
#include "CWRReport.h"

namespace Reports {

void Hide_Printed_Form(kt::control::CWRReport& report, const Layout_Options& options, const QString& mode)
{
    if (options.hideFormWhenPrinting && mode == QLatin1String("print"))
        report.Layer(kt::control::wrLAYERNUM_ONE)->WRObject(kt::control::Value::str(QStringLiteral("L1F01")))->setVisible(false);
}

} // namespace Reports
