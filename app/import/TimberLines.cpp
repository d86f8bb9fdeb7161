#include "TimberLines.h"

#include "NumberInput.h"

#include "runtime/errors.h"
#include "runtime/text.h"

namespace Timber_Lines {

namespace {

// The value of a size as the file gives it (an exponent allowed); 0 for a
// text that is no number, which stays as it came and is refused at the move.
double Figure(const QString& text)
{
    return Number_Input::Double_Of(text, Number_Input::Exponent::Read).value_or(0);
}

// The text written for a figure: with its option on and a value other than
// 0 the converted value, else the text as it came. A converted value too
// large for a number text ("1e30" cm) also keeps the text as it came: the
// move refuses that size and leaves its row on the sheet.
template <typename Convert>
QString converted(const QString& text, bool option, Convert convert)
{
    const double v = Figure(text);
    if (!option || v == 0)
        return text;
    try {
        return ob::rt::NumText(convert(v));
    } catch (const ob::rt::RuntimeError& e) {
        if (e.number() != ob::rt::ErrOverflow)
            throw;
        return text;
    }
}

double cmToMm(double v) { return v * 10; }
double mmToM(double v) { return v / Length_Divisor; }

const QString Blank = QStringLiteral("　");
const QString Times = QStringLiteral(" × ");

QString dimension(double v) { return v != 0 ? ob::rt::NumText(v) : Blank; }

} // namespace

Placed Place(const Fields& fields, const Options& options)
{
    Placed p;
    int logPoints = 0;
    if (fields.thickness && !fields.thickness->isEmpty())
        p.thickness = converted(*fields.thickness, options.thickness_cm, cmToMm);
    if (fields.width) {
        if (!fields.width->isEmpty() && Figure(*fields.width) > 0)
            p.width = converted(*fields.width, options.width_cm, cmToMm);
        else
            ++logPoints;
    }
    if (fields.length && !fields.length->isEmpty()) {
        p.length = converted(*fields.length, options.length_mm, mmToM);
        ++logPoints;
    }
    p.log = logPoints == 2;
    return p;
}

QString Spec_Text(const QString& grade, bool log, double thickness, double width, double length)
{
    QString s = grade;
    if (log)
        s += Blank + QStringLiteral("丸太");
    s += Blank + dimension(thickness);
    s += Times + dimension(width);
    s += Times + dimension(length);
    return s;
}

} // namespace Timber_Lines
