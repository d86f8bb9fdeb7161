// The estimate sheet (Mitumori1) and the execution budget table (Jikkou1)
// as plain code: their column layouts, the depth-first build of the whole
// estimate into a table of cells with its closing rows, the cost-basis
// switch, the discount and the CSV text. The windows lay out their grids from
// the column tables and call these routines on their cells; the report
// modules read the cells by row and column index.
#pragma once

#include "GridCells.h"
#include "runtime/money.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace SheetTable {

using ob::rt::Money;

enum class Table { Mitumori1, Jikkou1 };

enum class CellKind { Text, Centred, Double, Currency };

// When a field of a record is written into its cell.
enum class Rule {
    Never,       // the cell stays empty on this kind of row
    Indented,    // not empty: one full-width blank per level above 1, then the text
    TimberKey,   // "z" followed by the key
    Zero,        // always 0
    Dimensions,  // the dimensions text of a timber line
    CubicMetre,  // "ｍ3"
    IfSet,       // the field is not Null
    IfNotEmpty,  // the field's text is not empty
    IfNonZero,   // the field is set and not zero (negative figures too)
    IfSetNoHead, // set, and the line heads no ordinary lower level (子 is not 1)
};

struct Column {
    const char16_t* caption;
    int width;              // twips; 0 hides the column
    CellKind kind;
    const char16_t* format; // display format of the screen, "" for none
    const char16_t* lineField;
    Rule lineRule;
    const char16_t* timberField;
    Rule timberRule;
};

// Column index = position in the table; column 0 is the row number.
const std::vector<Column>& Columns(Table table);

// The cell columns a table's rows share.
inline constexpr int Col_ID = 1, Col_Path = 2, Col_Kaisou = 3, Col_Ko = 4, Col_Zaiseki = 5, Col_Name = 6,
                     Col_Spec = 7, Col_Unit = 8, Col_Qty = 9;
// The amount column (the discount cell's column) of a table.
int Amount_Col(Table table);
// The first and last column tinted on heading rows.
int Tint_First_Col(Table table);
int Tint_Last_Col(Table table);

// The field names of the records of one read, each with its place in a
// record's values; every record of the read shares them.
class Record_Layout {
public:
    explicit Record_Layout(QStringList names);
    const QStringList& names() const { return m_names; }
    // -1 when no field has the name.
    int indexOf(const QString& name) const { return m_index.value(name, -1); }
    // Differs between any two layouts made in the process.
    quint64 serial() const { return m_serial; }

private:
    QStringList m_names;
    QHash<QString, int> m_index;
    quint64 m_serial;
};

// A field name that keeps the place it had in the layout it was last looked
// up in: over the records of one read it is looked up once.
class Field_Name {
public:
    explicit Field_Name(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    int indexIn(const Record_Layout& layout) const
    {
        if (m_serial != layout.serial()) {
            m_index = layout.indexOf(m_name);
            m_serial = layout.serial();
        }
        return m_index;
    }

private:
    QString m_name;
    mutable quint64 m_serial = 0;
    mutable int m_index = -1;
};

// The values of the records of one read, row after row, with their layout.
struct Record_Rows {
    std::shared_ptr<const Record_Layout> layout;
    std::vector<QVariant> values; // layout->names().size() per row
};

// One record of 積算2 or 材積1 by field name; a missing or Null field is
// unset. The records of a read share its values; a record that is changed
// takes a copy of its own.
class Record {
public:
    Record() = default;
    Record(std::initializer_list<std::pair<QString, QVariant>> fields);
    // Row `row` of rows.
    Record(std::shared_ptr<const Record_Rows> rows, size_t row) : m_rows(std::move(rows)), m_row(row) {}

    // An invalid value when the record has no such field.
    QVariant value(const QString& field) const;
    // The field's value for changing it; a field the record has not is added.
    QVariant& operator[](const QString& field);
    // The field's value where it is held; null when the record has no such field.
    const QVariant* find(const Field_Name& field) const
    {
        const int at = m_rows ? field.indexIn(*m_rows->layout) : -1;
        return at < 0 ? nullptr : values() + at;
    }

private:
    const QVariant* values() const { return m_rows->values.data() + m_row * size_t(m_rows->layout->names().size()); }

    std::shared_ptr<const Record_Rows> m_rows;
    size_t m_row = 0;
};

// Where the build reads the estimate tree: the lines and the timber lines
// of one node in ソートNO order. A node that cannot be read throws
// Read_Error with a message for the user.
class Node_Reader {
public:
    virtual ~Node_Reader() = default;
    virtual std::vector<Record> Lines(const QString& path, int level) = 0;
    virtual std::vector<Record> Timber(const QString& path, int level) = 0;
};

// The open estimate: its lines and its timber lines are each read in one
// query when first asked for and the nodes taken from them in memory. The
// walk leaves the node the level queries select (KaisouPath and Kaisou) at
// the top node, "0" and 1.
class Estimate_Reader final : public Node_Reader {
public:
    using Node_Key = std::pair<QString, int>; // 階層パス, 階層
    using Tree = QHash<Node_Key, std::vector<Record>>;

    ~Estimate_Reader() override;
    std::vector<Record> Lines(const QString& path, int level) override;
    std::vector<Record> Timber(const QString& path, int level) override;
    // The open estimate has detail lines (the all-lines query is open and not empty).
    static bool Has_Lines();
    // Detail and timber lines of the open estimate, for the row count.
    static int Line_Count();

private:
    std::optional<Tree> m_lines, m_timber;
};

class Read_Error : public std::runtime_error {
public:
    explicit Read_Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The row count laid out before a build: 150, or the number of detail and
// timber lines plus 30 from 120 lines on.
int Initial_Rows(int lineAndTimberCount);

// Sums of the level-1 line rows: columns 11, 14, 15, 18, 20 of Jikkou1
// (Mitumori1 keeps only the amount, column 11, in Mitumori_Kin).
struct Sums {
    Money Genka_Kin, Mitumori_Kin, Rieki, W_Genka_Kin, W_Rieki;
};

struct Tint {
    int row;
    unsigned rgb; // 0xRRGGBB
};

inline constexpr unsigned Tint_Heading = 0xFFFF80; // level-1 line with a lower level
inline constexpr unsigned Tint_Group = 0x80FF80;   // line heading a grouped level

struct Build_Result {
    Sums sums;
    int baseRow = 0; // L: the closing rows are L + 1 .. L + 3; 0 when no line was written
    std::vector<Tint> tints;
    bool built = false; // false: the estimate has no lines, nothing was written
};

struct Build_Input {
    Table table = Table::Jikkou1;
    bool groupHide = false; // grouped lines are left out
    Money estimateAmount;   // T, the main window's estimate amount
    bool hasLines = true;   // the open estimate has detail lines
    // A list-price estimate: a line's 原価 set holds its list price (定価)
    // and, in 利益 and 利益率, its discount from it. The budget shows that set
    // as every other: 利益 = 金額 - 原価金額 and 利益率 from the same two.
    bool listPrice = false;
};

// Empties every cell of rows 1 on, walks the tree depth first from the top
// node ("0", level 1), writes the line, timber and missing-timber rows, the
// closing rows and the row numbers. The grid grows when its rows do not
// suffice. A Read_Error leaves the table empty and is passed on.
Build_Result Build(GridWindow::Cells& cells, Node_Reader& reader, const Build_Input& input);

// The dimensions text of a timber line ("G　300 × 4 丸太 ", "105 × 105 × 3").
QString Dimensions_Text(const Record& timber);

// The first row of the first run of 20 empty keys ("" or "0") in column 1.
int Search_Last_Row(const GridWindow::Cells& cells);
// Column 0 gets the row number of every row below the header.
void Reset_LineNo(GridWindow::Cells& cells);

// A cell's numeric value: 0 for an empty cell or a text that is no number.
double Cell_Value(const GridWindow::Cells& cells, int r, int c);
Money Cell_Money(const GridWindow::Cells& cells, int r, int c);

// Exchanges the shown cost basis (columns 10, 11, 12, 15) with the other
// (17 .. 20) on the rows and the 計 and 合計 rows; flips genkaMode.
void Change_Genka(GridWindow::Cells& cells, QString& genkaMode);

// The discount typed into row L + 2: recomputes the 合計 row (and on Jikkou1
// the discount's profit and the 合計 profits and rates). When the table has
// no 計 row yet, the subtotal is sums.Mitumori_Kin and the 計 and 値引き rows
// are written first, on the basis shown (costShown: columns 10 .. 15 hold the
// 原価 set). Returns the new estimate amount; none when no build has written
// closing rows (baseRow below 2), and then nothing changes.
std::optional<Money> Apply_Discount(GridWindow::Cells& cells, Table table, int baseRow, const Sums& sums, bool costShown);

// The CSV text of the rows 1 .. L - 1, CR LF after every line; empty when
// the table holds no line.
QString CSV_Text(const GridWindow::Cells& cells, Table table);
// A number as plain decimal text: no grouping, no blank, ".5" for 0.5.
QString Plain_Number(double value);
// Writes the CSV file through a temporary file; an empty table gives
// "データがありません。" and no file, a failure the reason. False when no
// file was written.
bool Write_CSV_File(const GridWindow::Cells& cells, Table table, const QString& path);

} // namespace SheetTable
