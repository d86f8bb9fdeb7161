// What the estimate sheet (Mitumori1) and the execution budget table
// (Jikkou1) share as windows: a child window of the main window with one
// read-only grid `vsFlexGrid1`, laid out from its table's column layout
// (SheetTable), built once from the open estimate, with its closing rows
// 計 / 値引き / 合計 at Kei_Base_Row + 1 .. + 3. The one editable cell is the
// discount amount; a discount typed there becomes the main window's
// estimate amount. The main window reaches the first-row and last-row moves
// and the CSV export; nothing is written to the database.
//
// Readers of a built table (the print run, the report modules) take its
// cells by row and column: Cells() (TextMatrix; SheetTable::Cell_Value and
// Cell_Money for figures) or vsFlexGrid1 (TextMatrix, ValueMatrix). The
// lines are rows 1 .. Search_Last_Row() - 1, the closing rows
// Search_Last_Row() + 1 .. + 3. Readers never write into the table.
#pragma once

#include "GridCells.h"
#include "GridCommands.h"
#include "SheetTable.h"

#include "forms/Form.h"

#include <QPoint>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ob::grid {
class FlexGrid;
}

class Table_Window : public ob::forms::Form, public GridWindow::Commands {
    Q_OBJECT
public:
    ~Table_Window() override;

    ob::grid::FlexGrid* vsFlexGrid1 = nullptr;

    SheetTable::Table Table() const { return m_table; }
    // The table's cells, for readers and for plain code.
    const GridWindow::Cells& Cells() const { return m_cells; }
    GridWindow::Cells& Cells() { return m_cells; }

    // The row after the last line row (Kei_Base_Row) as the last build found
    // it; 0 before a build has written closing rows.
    int Kei_Base_Row() const { return m_baseRow; }
    const SheetTable::Sums& Sums() const { return m_sums; }
    // 1 when the lines of grouped levels are left out (the answer at load).
    int Group_Hide_flg() const { return m_groupHide; }
    void Set_Group_Hide_flg(int v) { m_groupHide = v; }
    int Busy_flg() const { return m_busy; }

    // Builds the table from the open estimate, reading the estimate amount
    // from the main window. False when there was nothing to build or the
    // estimate could not be read (a message was shown, the table is empty).
    bool Set_Data_RTN_Sekisan();
    // The same from any estimate tree: hasLines false leaves the table
    // empty; the grid's rows are laid out for lineCount lines first.
    bool Build(SheetTable::Node_Reader& reader, bool hasLines, int lineCount);

    // The first row of the first run of 20 rows with an empty key: the row
    // after the last line row; 1 (or less) when the table holds no line.
    void Search_Last_Row(int& Last_Row) const { Last_Row = Search_Last_Row(); }
    int Search_Last_Row() const override;
    void Move_First_Row() override;
    void Move_Last_Row() override;
    // Of the main window's edit commands only the moves reach the tables;
    // the other row commands are offered by name and through the typed
    // interface. They keep Kei_Base_Row on the closing rows as rows come
    // and go above them; a command that cuts into the closing rows leaves
    // the table without a discount cell (Kei_Base_Row 0).
    // Insert as many rows as are selected, above the selection.
    void AddItem() override;
    // Remove the selected rows.
    void RemoveItem() override;
    // Shori_flg 1 copy (the key column's field left empty), 2 cut (keys
    // included, the block emptied).
    void Set_Clipboard(int Shori_flg) override;
    // Writes the clipboard's cells from the selection's top left cell;
    // what lies beyond the grid is dropped, no column is protected.
    void Get_Clipboard() override;
    // Removes every row whose key is not a number of at least 1, until 20
    // such rows in a row were removed.
    void Array() override;
    // "a" or "d": the line rows (1 to Search_Last_Row() - 1) by the cursor
    // column; a cursor in column 0 or 1 sorts nothing. Sort_Key is not used.
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override;
    // The window in the upper two thirds of the main window's client area.
    void Table_Resize();
    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(GridWindow::Role role) const override;

    // The save dialog, then the file; a cancelled dialog does nothing.
    void OutPut_CSV();
    // Writes the CSV file of the table's lines at Path; false (after a
    // message) when no file was written.
    bool OutPut_CSV_RTN(const QString& Path);

    // The discount typed into the discount cell: the 合計 row and the main
    // window's estimate amount follow. Runs on the grid's AfterEdit.
    void Discount_Edited(int Row, int Col);
    // True when the cell may be edited: the discount amount cell of a built
    // table only.
    bool Edit_Allowed(int Row, int Col) const;

    void Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor);

    // The routines the main window reaches by name ("<window>.Show",
    // "<window>.Set_Data_RTN_Sekisan", "<window>.Unload",
    // "<window>.<window>_OutPut_CSV", "<window>.<window>_Resize" and the row
    // commands "<window>_AddItem" .. "<window>_Search_Last_Row"), each on the
    // window that `window` gives at each call.
    using Routine = std::function<QVariant(const QVariantList& args)>;
    using Routine_List = std::vector<std::pair<QString, Routine>>;

protected:
    Table_Window(const QString& name, const QString& caption, SheetTable::Table table, int& openFlag,
                 QWidget* parent);

    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

    // Hooks of the two windows.
    virtual void After_Build() {}
    virtual bool Unload_Refused() const { return false; }
    virtual void Before_Resize() {}
    virtual void Grid_Mouse_Down(int Button) { (void)Button; }
    // True when the shown cost columns hold the cost set (Jikkou1 after a switch).
    virtual bool Cost_Shown() const { return false; }
    // True when the open estimate is priced from list prices (Jikkou1).
    virtual bool List_Price_Base() const { return false; }

    static Routine_List Common_Routines(const QString& name, const std::function<Table_Window*()>& window);
    // Shows the window maximised in the main window (loading it first).
    void Show_Maximized();

private:
    void Set_vsF1(int lineCount);
    void Clear_Tints();
    void After_User_Resize(int Row, int Col);
    void Sel_Change();
    void Reset_LineNo();
    // Kei_Base_Row after rows first .. first + count - 1 were inserted
    // (count > 0) or removed (count < 0).
    void Rows_Moved(int first, int count);

    SheetTable::Table m_table;
    int& m_openFlag;
    GridWindow::FlexCells m_cells;
    SheetTable::Sums m_sums;
    int m_baseRow = 0;
    int m_groupHide = 0;
    int m_busy = 0;
    QString m_lastCsv;
    std::vector<int> m_tinted;  // rows the last build tinted
    QString m_discountText;     // the discount cell before the edit
};
