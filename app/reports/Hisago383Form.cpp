/*
 * Supplies the header fields and the starting configuration for the continuous form, which its
 * modules complete with their own settings.
 */
#include "Hisago383Form.h"

namespace Hisago383 {

using namespace Reports;

std::vector<Header_Field> Header()
{
    return {{QStringLiteral("H_1"), Header_Kind::Page_No},     {QStringLiteral("H_2"), Header_Kind::Title},
            {QStringLiteral("H_3"), Header_Kind::Estimate_No}, {QStringLiteral("H_4"), Header_Kind::Era_Year},
            {QStringLiteral("H_5"), Header_Kind::Month},       {QStringLiteral("H_6"), Header_Kind::Day}};
}

Module_Config Base(const QString& name, const QString& labelPrefix)
{
    Module_Config c;
    c.name = name;
    c.templateFile = QStringLiteral("Hisago383.v30");
    c.eraTemplateFile = QStringLiteral("QHisago383.v30");
    c.frameName = QStringLiteral("L2F01");
    c.labelPrefix = labelPrefix;
    c.layoutSkips = {QStringLiteral("H_2")};
    c.layout.hideFormWhenPrinting = true;
    // The templates measure in inches and an inch is 25.4 mm, so an offset of 12.7 becomes 0.5.
    // Without the division it would shift the print 25.4 times too far.
    c.layout.offsetDivisor = 25.4;
    return c;
}

} // namespace Hisago383
