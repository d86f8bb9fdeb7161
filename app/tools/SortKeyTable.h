// The key lists of the six-key sort and the copy of the chosen key columns
// into a grid's six hidden sort columns; no window, so that tests can run
// it on any cells.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace Sort_Keys {

// The entry of key boxes 2 to 6 that ends the keys.
inline const QString No_Key = QStringLiteral("Key なし");

struct Entry {
    QString name;
    int col;
    bool text;   // copied as the cell's text; otherwise as its number
};

// The layouts: "sekisan" (detail lines), "zaiseki" (timber lines),
// "Mast1_sekisan" (standard master), "Mast1_zaiseki" (timber master).
// The entries of a layout in list order; empty for any other name.
std::vector<Entry> Entries(const QString& layout);
// The first of the layout's six hidden sort columns, 0 for no layout.
int First_Sort_Column(const QString& layout);

// The layout name the key lists are filled for, from the active window and
// the program's modes ("" for any other window).
QString List_Layout(const QString& activeForm, const QString& sekisanMode, const QString& workMode,
                    const QString& mastMode);
// The layout the keys are copied for: the detail or standard-master layout
// when the window's mode is "sekisan", the timber one otherwise; "" for a
// window that is no target.
QString Copy_Layout(const QString& activeForm, const QString& sekisanMode, const QString& workMode,
                    const QString& mastMode);

// The entries the six box texts name, key 1 first, read up to the first
// empty box, "Key なし" or text that is no entry (blanks around a text do
// not count); the later boxes are not looked at.
std::vector<Entry> Read_Keys(const std::vector<Entry>& entries, const QStringList& boxTexts);
// The same on the entries of a layout.
std::vector<Entry> Read_Keys(const QString& layout, const QStringList& boxTexts);

struct Cells {
    std::function<QString(int r, int c)> text;
    std::function<double(int r, int c)> value;
    std::function<void(int r, int c, const QString&)> set;
};

// Writes the keys of rows 1 to lastRow - 1 into the hidden sort columns and
// returns the number of keys written (0 to 6).
int Copy(const QString& layout, const QStringList& boxTexts, int lastRow, const Cells& cells);

// A number as the plain text of a double ("0" for 0, no grouping).
QString Number_Text(double v);

} // namespace Sort_Keys
