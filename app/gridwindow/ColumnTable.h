// A grid layout declared once, as data: one entry per column with its
// stored field, kind, width, caption and the rules the window's routines
// read (computed, summed slot, purchase-cost only, writable by the
// calculator and by paste, member of the empty-row rule, input-method mode).
// Grid set-up, loading and saving, paste's skipping and the calculator's
// refusal derive from it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ob::grid {
class FlexGrid;
}
namespace ob::dao {
struct FieldDef;
}

namespace GridWindow {

enum class Kind { Text, Number, Money, Check, DropDown };
enum class Ime { Unchanged, Open, Closed, Hiragana, Half_Katakana };

struct Column {
    int col = 0;
    QString field;            // stored field; empty for a column not stored
    Kind kind = Kind::Text;
    int width = 0;            // twips; 0 hides the column
    QString caption;
    bool computed = false;    // the window computes it: never typed, pasted or set by the calculator
    int summed = -1;          // slot of the level's sums, -1 none
    bool purchaseCostOnly = false;
    bool writable = true;     // the calculator and paste may write it
    bool emptyRowMember = false;
    bool stored = true;       // the save writes it (a column only loaded: false)
    Ime ime = Ime::Unchanged;
    QString listCaption;      // caption in the list-price base; empty: the same
    QString format;           // display format; empty: "#,###" for money, none otherwise
    bool calculator = true;   // with writable: the calculator may write it
    // The user's input-method switch the column follows (1 names, 2
    // 規格・仕様, 3 remarks); 0 none.
    int imeSwitch = 0;
};

class Column_Table {
public:
    explicit Column_Table(std::vector<Column> columns);

    const std::vector<Column>& Columns() const { return m_columns; }
    // Row-number column 0, key column 1 and every declared column.
    int Cols() const;
    const Column* At(int col) const;
    const Column* Of_Field(const QString& field) const;
    // The stored fields, in column order.
    QStringList Fields() const;
    std::vector<int> Empty_Row_Columns() const;
    std::vector<int> Purchase_Cost_Columns() const;
    // Paste and the calculator leave these columns alone.
    bool Paste_Skips(int col) const;
    // The calculator also leaves the key column, hidden columns and those
    // declared without it alone.
    bool Calculator_Refuses(int col) const;
    // The same for a grid on which the purchase-cost columns are `shown` or
    // hidden: a hidden one refuses too.
    bool Calculator_Refuses(int col, bool purchaseCostShown) const;
    // The caption in the cost or the list-price base; the format shown.
    static QString Caption(const Column& c, bool listPrice);
    static QString Format(const Column& c);
    // The input-method switch of a column (0 none or not declared).
    int Ime_Switch(int col) const;
    int Sum_Slots() const;
    // The columns of the summed slots, by slot.
    std::vector<int> Summed_Columns() const;
    // The columns with a field, key included, that a load reads; those a
    // save writes (no key, only stored ones).
    std::vector<const Column*> Loaded_Columns() const;
    std::vector<const Column*> Saved_Columns() const;
    // The most characters a text column (text or drop-down) takes: the size
    // of its field among the stored table's fields; 0 for any other column.
    // Typing, paste and every move into the grid keep to it.
    int Text_Length(int col, const std::vector<ob::dao::FieldDef>& fields) const;

    // Columns, captions, widths, data types and formats on the grid.
    void Lay_Out(ob::grid::FlexGrid& grid, int rows) const;

private:
    std::vector<Column> m_columns;
};

} // namespace GridWindow
