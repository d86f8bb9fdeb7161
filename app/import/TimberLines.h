// What the timber paths of the CSV import make of a line: the three unit
// options and the log rule applied to the fields a line gives 厚, 幅 and 長
// while the staging grid is filled, and the 規格・仕様 text that a staged
// timber row becomes when it moves into standard lines.
#pragma once

#include <QString>

#include <optional>

namespace Timber_Lines {

// The check boxes beside 厚, 幅 ("cm から mm に変換") and 長 ("mm から ｍ に変換").
struct Options {
    bool thickness_cm = false;
    bool width_cm = false;
    bool length_mm = false;
};

// A length given in mm becomes metres.
constexpr double Length_Divisor = 1000;

// The texts a line gave the targets 厚, 幅 and 長: none when no field of the
// line took the target (unmapped, taken by an earlier target, or beyond the
// line's end); a field that is there but empty gives the empty text.
struct Fields {
    std::optional<QString> thickness, width, length;
};

// What the staging grid shows: the texts of 厚, 幅 and 長 (empty: the cell
// stays empty) and the 丸太 box. A width that is empty, 0, negative or no
// number stays empty and, with a length there, makes the line a log.
struct Placed {
    QString thickness, width, length;
    bool log = false;
};
Placed Place(const Fields& fields, const Options& options);

// The 規格・仕様 of a timber row as a standard line: the grade, "　丸太" for a
// log, then "　" and the thickness, " × " and the width, " × " and the length,
// a dimension of 0 shown as a full-width blank ("特一　丸太　200 ×　 × 4").
QString Spec_Text(const QString& grade, bool log, double thickness, double width, double length);

} // namespace Timber_Lines
