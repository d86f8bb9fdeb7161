// How grid cells read as numbers, show through a column format and compare
// in the generic sort. Cells always hold text; formats act on display only.
#pragma once

#include <QString>
#include <optional>

namespace ob::grid {

// The value of a cell text that is wholly one decimal number: optional blanks
// around it, an optional sign, digits with optional "," group separators and
// an optional decimal part. Anything else (empty text included) is no number.
std::optional<double> cellNumber(const QString& text);

// The value a reader takes from a cell: the leading number of the text,
// separators skipped; 0 for empty text or text that starts with no number.
double cellValue(const QString& text);

// Shows a number text through a format of the patterns the windows use:
// "#,###" (groups, no decimals, 0 shows empty), "#,###.####" (up to four
// decimals), "#0", "00", "0.00". Rounds half away from zero on the exact
// decimal digits. A text that is no number, or an empty format, is shown as
// it is.
QString formatCell(const QString& text, const QString& format);

// The generic order: empty cells first, then numbers by value, then other
// text by its characters. Returns <0, 0 or >0.
int genericCompare(const QString& a, const QString& b);

} // namespace ob::grid
