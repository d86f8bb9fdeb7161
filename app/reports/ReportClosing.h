// The cells of a closing row beyond its label and amount: each names its
// line family, the table column it reads in the row's table row, and the
// form of its text (an amount, a rate, the text of another cell of the row).
#pragma once

#include <QString>

namespace Reports {

class Page_Buffer;
struct Report_Source;

enum class Cell_Form {
    Amount,                  // "" for 0, "1,234,567", "-30,000"
    Rate,                    // "" for 0, plain: "12.5", "-5.5"
    Rate_In_Parentheses,     // the same, a negative rate without its "-" in "(5.5)"
    Copy,                    // the text of the cell `copyOf` on the same line
};

struct Closing_Cell {
    QString family;          // "JK_"
    Cell_Form form = Cell_Form::Amount;
    int column = 0;          // the table column read (not for Copy)
    QString copyOf = {};     // Copy: the family whose text it takes
};

// The text of `cell` on page line `line` from table row `row`.
QString Closing_Cell_Text(const Closing_Cell& cell, Page_Buffer& buffer, int line, int row,
                          const Report_Source& source);

} // namespace Reports
