// Text semantics of the original language's runtime: Val, Str, the general
// number text, Trim and Format. Always the C locale, whatever the user's.
#pragma once

#include "money.h"

#include <QDate>
#include <QString>

namespace ob::rt {

// Reads the number at the start of the text: blanks, tabs and line feeds are
// skipped anywhere, then an optional sign, digits with one ".", an optional
// exponent (E or D); reading stops at the first character that cannot belong
// to the number ("1,500" gives 1, "12abc" 12, "abc" 0). "&H" and "&O" read
// hexadecimal and octal whole numbers. A number beyond the double range
// raises error 6.
double Val(const QString& text);

// The general number text: at most 15 significant digits, no exponent,
// "." as the point, no "0" before it (".5", "-.25", "1024").
QString NumText(double value);
QString NumText(Money value);

// Str: the general number text with a blank in front of a value that is not
// negative (" 1024", "-3", " .5").
QString Str(double value);
QString Str(Money value);

// Trim blanks (U+0020 only; the ideographic space U+3000 stays).
QString Trim(const QString& text);
QString LTrim(const QString& text);
QString RTrim(const QString& text);

// Format of a number with a pattern of "#", "0", "," and one ".":
// "#,###" (0 gives ""), "#0", "00", "#,###.####" (1234 gives "1,234.",
// 0.5 gives ".5"). The value is rounded half away from zero at the last
// decimal the pattern keeps. An empty pattern gives the general number text.
QString Format(double value, const QString& pattern);
QString Format(Money value, const QString& pattern);
// Format of a date with "yyyy", "yy", "mm", "m", "dd", "d" and literal
// separators ("yyyy,mm,dd", "yyyy/mm/dd").
QString Format(const QDate& date, const QString& pattern);

// Date parts and today's date. setTodayForTesting() replaces the system
// date until it is called with an invalid date.
int Year(const QDate& d);
int Month(const QDate& d);
int Day(const QDate& d);
QDate Today();
void setTodayForTesting(const QDate& d);

} // namespace ob::rt
