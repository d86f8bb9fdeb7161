/*
 * Turns one declared list of columns into the answers that grid set-up, loading, saving, paste and
 * the calculator need. The constructor sorts the columns once, and the queries scan that sorted
 * list. A column is known by its `col` number on the grid, not by its index in the vector. At
 * joins the two and gives nullptr for an undeclared column, which its callers here check for. The
 * Column pointers handed out point into the table itself, so they must not outlive it.
 */
#include "ColumnTable.h"

#include "dao/Dao.h"
#include "grid/FlexGrid.h"

#include <algorithm>

namespace GridWindow {

using ob::grid::DataType;

namespace {
DataType Data_Type(Kind k)
{
    switch (k) {
    case Kind::Number: return DataType::Double;
    case Kind::Money: return DataType::Currency;
    case Kind::Check: return DataType::Boolean;
    case Kind::Text:
    case Kind::DropDown: return DataType::Text;
    }
    return DataType::Text;
}
} // namespace

Column_Table::Column_Table(std::vector<Column> columns) : m_columns(std::move(columns))
{
    // Cols takes the last entry as the highest column, and the lists given out follow this order.
    std::sort(m_columns.begin(), m_columns.end(), [](const Column& a, const Column& b) { return a.col < b.col; });
}

// A highest column of 7 gives 8 grid columns, as they count from 0; an empty table still gives 2.
int Column_Table::Cols() const { return m_columns.empty() ? 2 : std::max(2, m_columns.back().col + 1); }

const Column* Column_Table::At(int col) const
{
    for (const Column& c : m_columns)
        if (c.col == col)
            return &c;
    return nullptr;
}

const Column* Column_Table::Of_Field(const QString& field) const
{
    for (const Column& c : m_columns)
        if (!c.field.isEmpty() && c.field == field)
            return &c;
    return nullptr;
}

QStringList Column_Table::Fields() const
{
    QStringList out;
    for (const Column& c : m_columns)
        if (!c.field.isEmpty())
            out << c.field;
    return out;
}

std::vector<int> Column_Table::Empty_Row_Columns() const
{
    std::vector<int> out;
    for (const Column& c : m_columns)
        if (c.emptyRowMember)
            out.push_back(c.col);
    return out;
}

std::vector<int> Column_Table::Purchase_Cost_Columns() const
{
    std::vector<int> out;
    for (const Column& c : m_columns)
        if (c.purchaseCostOnly)
            out.push_back(c.col);
    return out;
}

bool Column_Table::Paste_Skips(int col) const
{
    const Column* c = At(col);
    return c && (c->computed || !c->writable);
}

bool Column_Table::Calculator_Refuses(int col) const
{
    const Column* c = At(col);
    // An undeclared column is refused here, while Paste_Skips lets it through.
    return !c || Paste_Skips(col) || !c->calculator || c->col == 1 || c->width == 0;
}

bool Column_Table::Calculator_Refuses(int col, bool purchaseCostShown) const
{
    if (Calculator_Refuses(col))
        return true;
    // At cannot give nullptr here: the call above has already refused undeclared columns.
    return At(col)->purchaseCostOnly && !purchaseCostShown;
}

QString Column_Table::Caption(const Column& c, bool listPrice)
{
    return listPrice && !c.listCaption.isEmpty() ? c.listCaption : c.caption;
}

QString Column_Table::Format(const Column& c)
{
    if (!c.format.isEmpty())
        return c.format;
    return c.kind == Kind::Money ? QStringLiteral("#,###") : QString();
}

int Column_Table::Ime_Switch(int col) const
{
    const Column* c = At(col);
    return c ? c->imeSwitch : 0;
}

int Column_Table::Sum_Slots() const
{
    int n = 0;
    // Slots count from 0: a highest slot of 2 gives 3, and with every column at -1 the result is
    // 0.
    for (const Column& c : m_columns)
        n = std::max(n, c.summed + 1);
    return n;
}

std::vector<int> Column_Table::Summed_Columns() const
{
    // A slot that no column names keeps 0.
    std::vector<int> out(size_t(Sum_Slots()), 0);
    for (const Column& c : m_columns)
        if (c.summed >= 0)
            out[size_t(c.summed)] = c.col;
    return out;
}

std::vector<const Column*> Column_Table::Loaded_Columns() const
{
    std::vector<const Column*> out;
    for (const Column& c : m_columns)
        if (!c.field.isEmpty())
            out.push_back(&c);
    return out;
}

std::vector<const Column*> Column_Table::Saved_Columns() const
{
    std::vector<const Column*> out;
    for (const Column& c : m_columns)
        if (!c.field.isEmpty() && c.col != 1 && c.stored)
            out.push_back(&c);
    return out;
}

int Column_Table::Text_Length(int col, const std::vector<ob::dao::FieldDef>& fields) const
{
    const Column* c = At(col);
    if (!c || c->field.isEmpty() || (c->kind != Kind::Text && c->kind != Kind::DropDown))
        return 0;
    // A field missing from the list gives 0, the same answer as for a column that is not text.
    for (const ob::dao::FieldDef& f : fields)
        if (f.name == c->field)
            return f.size;
    return 0;
}

void Column_Table::Lay_Out(ob::grid::FlexGrid& grid, int rows) const
{
    grid.SetRows(rows);
    grid.SetCols(Cols());
    // Set before the loop, so that a table declaring column 1 itself can give it another width.
    grid.SetColWidth(1, 0);   // the record key
    for (const Column& c : m_columns) {
        grid.SetTextMatrix(0, c.col, c.caption);
        grid.SetColWidth(c.col, c.width);
        grid.SetColDataType(c.col, Data_Type(c.kind));
        if (const QString f = Format(c); !f.isEmpty())
            grid.SetColFormat(c.col, f);
    }
}

} // namespace GridWindow
