// A grid window made from its declaration alone: the window's name, its
// stored table and its column table. It lays out its grid, loads the table's
// rows, offers every grid-window command through its Contract (paste leaves
// the computed columns alone) and saves the used rows in one transaction,
// giving the sums of the summed columns.
#pragma once

#include "ColumnTable.h"
#include "GridCells.h"
#include "GridCommands.h"
#include "GridWindow.h"

#include "forms/Form.h"
#include "runtime/money.h"

#include <functional>
#include <memory>
#include <vector>

namespace ob::dao {
class Database;
}
namespace ob::grid {
class FlexGrid;
}

namespace GridWindow {

struct Grid_Declaration {
    QString window;                 // the window's name, the prefix of its routines
    QString table;                  // its stored table, keyed by `key`
    QString key = QStringLiteral("ID");
    int rows = 101;                 // header row included
    Column_Table columns{{}};
    // Fills the computed columns of row r from the others.
    std::function<void(Cells& cells, int r)> compute;
};

class Declared_Grid : public ob::forms::Form, public Commands {
public:
    explicit Declared_Grid(Grid_Declaration declaration, QWidget* parent = nullptr);
    ~Declared_Grid() override;

    ob::grid::FlexGrid* vsFlexGrid1;
    const Grid_Declaration& Declaration() const { return m_declaration; }

    // The stored rows in key order; what the grid held before is dropped.
    void Load(const ob::dao::Database& db);
    // Writes the rows up to the last used one in one transaction: rows with a
    // key are updated, the others added (their keys then shown), empty rows
    // skipped, rows removed since the last load or save deleted. The sums by
    // slot of the rows written.
    std::vector<ob::rt::Money> Save(ob::dao::Database& db);

    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(Role) const override { return true; }
    void AddItem() override { m_contract->AddItem(); }
    void RemoveItem() override { m_contract->RemoveItem(); }
    void Set_Clipboard(int Shori_flg) override { m_contract->Set_Clipboard(Shori_flg); }
    void Get_Clipboard() override { m_contract->Get_Clipboard(); }
    void Array() override { m_contract->Array(); }
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { m_contract->Sort_RTN(Shori_flg, Sort_Key); }
    void Move_First_Row() override { m_contract->Move_First_Row(); }
    void Move_Last_Row() override { m_contract->Move_Last_Row(); }
    int Search_Last_Row() const override { return m_contract->Search_Last_Row(); }

private:
    void computeRow(int r);
    Params contractParams() const;

    Grid_Declaration m_declaration;
    FlexCells m_cells;
    std::unique_ptr<Contract> m_contract;
    std::vector<qint64> m_removedKeys;
    int m_busy = 0;
};

} // namespace GridWindow
