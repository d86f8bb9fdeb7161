// What the staging sheets show of an exchange record and what a moved row
// becomes in the detail grid: category and surface names, the fittings'
// size text and move templates, the timber dimensions of a structure item.
#pragma once

#include "ExchangeFile.h"

#include "runtime/money.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Staging_Rows {

// A number as the sheets show it and the moves write it: at most 15
// significant digits, "0" before the point of a fraction ("0.0331", "12").
QString Number_Text(double value);
// A price as the same plain text, exactly to the ten-thousandth: "0.5", "-1200".
QString Money_Text(ob::rt::Money value);

// Structure categories 0 to 9 by name; "不明" for any other code.
QString Structure_Category_Name(int code);
// Room surfaces 1 床, 2 天井, 3 壁; "不明" for any other code.
QString Room_Surface_Name(int code);

// The fittings' "幅×高" text: a width of 0 shows as three blanks, a height
// of 0 as nothing ("780×2000", "   ×2000", "780×", "   ×").
QString Fitting_Size_Text(int width, int height);

// A move template (digits of the fittings sheet's columns): "1" the storey
// with "階", "2" to "8" the column's text; parts joined by "・", empty cells
// adding nothing. cell(k) gives the text of column k of the row.
QString Template_Text(const QString& templ, const std::function<QString(int)>& cell);

// The 名称 of a moved room-area line: "1階・洋室"; without storey the name.
QString Room_Line_Name(int floor, const QString& name);

// A structure item as a detail line: its 規格・仕様 is the file's 等級 and
// 規格・仕様 joined by a full-width blank when both are there.
QString Detail_Spec(const QString& grade, const QString& spec);

// A structure item as a timber line, from its 規格・仕様 "厚×幅×長"
// (a log when the third part is missing: then "径×長").
struct Timber_Line {
    bool log = false;
    double thickness = 0, width = 0, length = 0;
    double volume = 0;   // one piece, four decimals
    double quantity = 0;
    double total = 0;    // volume × quantity when there is a volume
};
Timber_Line Timber_From_Spec(const QString& spec, double quantity);

// The cell texts a staging sheet shows of a record of its kind, column 1
// onwards: 分類 … 数量 (structure), 階 … 付属品 (fittings), 分類 … 面積
// (room areas). Throws the runtime's error for a value that cannot be shown.
QStringList Sheet_Cells(Exchange_File::Kind kind, const Exchange_File::Record& r);
// The contents as read, or refused at the line of the first record whose
// cells cannot be shown (a number beyond what the sheet can write), or, for
// a timber record, whose sizes are too large for its volume: a sheet
// opens only on a file it can show whole.
Exchange_File::Contents Shown_Whole(Exchange_File::Kind kind, Exchange_File::Contents c, const QString& fileName);

} // namespace Staging_Rows
