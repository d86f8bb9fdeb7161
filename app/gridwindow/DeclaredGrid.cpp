/*
 * Builds a working grid window from a declaration and carries its rows between the stored table
 * and the grid. The constructor lays out the grid and gives the Contract hooks that recompute a
 * pasted row and note the key of a removed one. Grid column 1 holds the record key as text, and
 * that key tells a stored row from a new one. Removed rows stay in the table until Save deletes
 * them by their noted keys. Load, Save and the Contract share the flag m_busy.
 */
#include "DeclaredGrid.h"

#include "NumberInput.h"

#include "dao/Dao.h"
#include "forms/EventGuard.h"
#include "grid/FlexGrid.h"
#include "runtime/text.h"

#include <QVBoxLayout>

namespace GridWindow {

using ob::rt::Money;

namespace {

QString Stored_Text(const ob::dao::Field& f, Kind kind)
{
    if (f.isNull())
        return {};
    switch (kind) {
    case Kind::Money: return f.money().toString();
    // An unticked box becomes empty text, not "0", because Store and the empty-row test take any
    // text at all as filled.
    case Kind::Check: return f.toLong() != 0 ? QStringLiteral("1") : QString();
    default: return f.toText();
    }
}

// The figures of a cell as typed numbers are read; 0 for one that does not read.
Money As_Money(const QString& text) { return Number_Input::Money_Of(text).value_or(Money()); }

// The way back from Stored_Text. The caller must have put the recordset into edit or add mode
// first. Text that does not read as a number is stored as 0.
void Store(ob::dao::Recordset& rs, const Column& c, const QString& text)
{
    ob::dao::Field f = rs[c.field];
    switch (c.kind) {
    case Kind::Money: f.setMoney(As_Money(text)); break;
    case Kind::Number: f.setValue(Number_Input::Double_Of(text).value_or(0)); break;
    case Kind::Check: f.setValue(text.isEmpty() ? 0 : 1); break;
    default: f.setValue(text); break;
    }
}


} // namespace

// The base class reads the window's name before m_declaration takes the declaration over, and
// m_cells needs the grid made first. The members are initialised in the order the class declares
// them, so that order matters.
Declared_Grid::Declared_Grid(Grid_Declaration declaration, QWidget* parent)
    : ob::forms::Form(declaration.window, parent), vsFlexGrid1(new ob::grid::FlexGrid(this)),
      m_declaration(std::move(declaration)), m_cells(*vsFlexGrid1)
{
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vsFlexGrid1);
    m_declaration.columns.Lay_Out(*vsFlexGrid1, m_declaration.rows);
    vsFlexGrid1->SetEditable(true);

    Hooks hooks;
    hooks.pasteSkipsColumn = [this](int c) { return m_declaration.columns.Paste_Skips(c); };
    hooks.afterPasteCell = [this](int r, int) { computeRow(r); };
    // Only notes the key, so the record itself goes at the next Save. A row without a key was not
    // stored and needs no note.
    hooks.deleteRecord = [this](int r) {
        const qint64 key = vsFlexGrid1->TextMatrix(r, 1).toLongLong();
        if (key > 0)
            m_removedKeys.push_back(key);
        return Deletion::Removed;
    };
    hooks.busyFlag = &m_busy;
    m_contract = std::make_unique<Contract>(*vsFlexGrid1, contractParams(), std::move(hooks));
    m_contract->Renumber();

    QObject::connect(vsFlexGrid1, &ob::grid::FlexGrid::BeforeEdit, this,
                     ob::forms::guardedSlot(objectName(), QStringLiteral("vsFlexGrid1_BeforeEdit"),
                                            [this](int, int c, bool& cancel) {
                                                const Column* col = m_declaration.columns.At(c);
                                                // Typing is refused in computed and undeclared
                                                // columns; `writable` is not looked at here.
                                                if (!col || col->computed)
                                                    cancel = true;
                                            }));
    QObject::connect(vsFlexGrid1, &ob::grid::FlexGrid::AfterEdit, this,
                     ob::forms::guardedSlot(objectName(), QStringLiteral("vsFlexGrid1_AfterEdit"),
                                            [this](int r, int) { computeRow(r); }));
}

Declared_Grid::~Declared_Grid() = default;

Params Declared_Grid::contractParams() const
{
    Params p;
    p.emptyColumns = m_declaration.columns.Empty_Row_Columns();
    // The columns are sorted, so the front one is the leftmost; without any, 2 is the first column
    // behind the row number and the key.
    const int first = m_declaration.columns.Columns().empty() ? 2 : m_declaration.columns.Columns().front().col;
    p.cursorColumn = p.firstDataColumn = p.firstSortableColumn = first;
    return p;
}

void Declared_Grid::computeRow(int r)
{
    // A row that counts as empty is not computed, so no figures appear on rows not yet filled in.
    if (m_declaration.compute && !Row_Is_Empty(m_cells, r, m_declaration.columns.Empty_Row_Columns()))
        m_declaration.compute(m_cells, r);
}

void Declared_Grid::Load(const ob::dao::Database& db)
{
    const ob::forms::ScopedFlag busy(m_busy);
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    g.Clear(ob::grid::ClearWhere::Scrollable);
    // Noted removals belong to the rows just dropped; a record removed but not saved comes back
    // with this load.
    m_removedKeys.clear();
    ob::dao::Recordset rs = db.openRecordset(m_declaration.table, QStringLiteral("[%1]").arg(m_declaration.key));
    int r = 1;
    // Row 0 is the header, so the default 101 rows take 100 records; records beyond the last grid
    // row are not read.
    for (; !rs.eof() && r < g.Rows(); rs.moveNext(), ++r) {
        g.SetTextMatrix(r, 1, rs[m_declaration.key].toText());
        for (const Column& c : m_declaration.columns.Columns())
            if (!c.field.isEmpty())
                g.SetTextMatrix(r, c.col, Stored_Text(rs[c.field], c.kind));
    }
    rs.close();
    m_contract->Renumber();
}

std::vector<Money> Declared_Grid::Save(ob::dao::Database& db)
{
    const ob::forms::ScopedFlag busy(m_busy);
    const Column_Table& table = m_declaration.columns;
    const std::vector<int> emptyColumns = table.Empty_Row_Columns();
    std::vector<Money> sums(size_t(table.Sum_Slots()));
    std::vector<std::pair<int, qint64>> added;   // grid row, new key
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    // The row behind the last used one: with row 7 the last filled, this is 8 and the loop writes
    // rows 1 to 7.
    const int end = m_contract->Search_Last_Row();
    ob::dao::inTransaction(db, [&] {
        ob::dao::Recordset rs = db.openRecordset(m_declaration.table);
        for (qint64 key : m_removedKeys) {
            // A record already gone from the table is passed over.
            rs.findFirst(m_declaration.key, key);
            if (!rs.noMatch())
                rs.deleteRecord();
        }
        for (int r = 1; r < end; ++r) {
            if (Row_Is_Empty(m_cells, r, emptyColumns))
                continue;
            // Empty text reads as 0, which marks a new row.
            const qint64 key = g.TextMatrix(r, 1).toLongLong();
            if (key > 0) {
                rs.findFirst(m_declaration.key, key);
                // A row whose record has meanwhile gone from the table is added again, and it then
                // shows the key of the new record.
                if (rs.noMatch())
                    rs.addNew();
                else
                    rs.edit();
            } else {
                rs.addNew();
            }
            for (const Column& c : table.Columns()) {
                if (!c.field.isEmpty())
                    Store(rs, c, g.TextMatrix(r, c.col));
                // Sums are taken from the grid's text, so a column without a stored field can be
                // summed too.
                if (c.summed >= 0)
                    sums[size_t(c.summed)] += As_Money(g.TextMatrix(r, c.col));
            }
            // Asked before update, while the record is still in add mode and can be told from an
            // edited one.
            if (rs.editMode() == ob::dao::Recordset::EditMode::AddNew)
                added.emplace_back(r, rs[m_declaration.key].toLong());
            rs.update();
        }
        rs.close();
    });
    // New keys are shown and the noted removals cleared only behind the transaction. If it ends in
    // an exception, the rows still count as new and the removals wait for the next Save.
    for (const auto& [r, key] : added)
        g.SetTextMatrix(r, 1, QString::number(key));
    m_removedKeys.clear();
    return sums;
}

} // namespace GridWindow
