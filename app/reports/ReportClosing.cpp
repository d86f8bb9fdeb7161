/*
 * Turns one extra cell of a closing row into text, either from the table through the report source
 * or from a cell already in the page buffer.
 */
#include "ReportClosing.h"

#include "ReportGather.h"

#include "runtime/text.h"

namespace Reports {

QString Closing_Cell_Text(const Closing_Cell& cell, Page_Buffer& buffer, int line, int row,
                          const Report_Source& source)
{
    switch (cell.form) {
    case Cell_Form::Amount:
        // The sign is fixed here and does not follow the sign form of the closing rule.
        return Closing_Amount_Text(source.Amount(row, cell.column), Sign_Form::Leading_Minus);
    case Cell_Form::Rate:
    case Cell_Form::Rate_In_Parentheses: {
        const double rate = source.Value(row, cell.column);
        if (rate == 0)
            return QString();
        // Only negative rates get parentheses; 5.5 stays "5.5".
        if (rate < 0 && cell.form == Cell_Form::Rate_In_Parentheses)
            return u'(' + ob::rt::NumText(-rate) + u')';
        return ob::rt::NumText(rate);
    }
    case Cell_Form::Copy:
        // The copied cell has to be written first.
        return buffer.Line(cell.copyOf, line);
    }
    return QString();
}

} // namespace Reports
