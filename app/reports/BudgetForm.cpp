#include "BudgetForm.h"

namespace Budget_Form {

using namespace Reports;

std::vector<Header_Field> Header()
{
    return {{QStringLiteral("H_1"), Header_Kind::Estimate_No}, {QStringLiteral("H_3"), Header_Kind::Page_No},
            {QStringLiteral("H_4"), Header_Kind::Era_Year},    {QStringLiteral("H_5"), Header_Kind::Month},
            {QStringLiteral("H_6"), Header_Kind::Day}};
}

} // namespace Budget_Form
