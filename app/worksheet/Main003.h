// The worksheet "ワークシート": a scratch grid of the open estimate's detail
// or timber-volume lines, copied from the detail-entry screen (its selected
// rows or its whole level) or read from the whole estimate under the
// selection conditions, closed by a subtotal row. Its lines are edited and
// recalculated, subtotalled, sorted, cut, copied, pasted, tidied and written
// to a CSV file; nothing in it ever reaches the estimate.
#pragma once

#include "GridCells.h"
#include "GridCommands.h"
#include "GridWindow.h"
#include "Main003Columns.h"
#include "Main003Keisan.h"

#include "forms/Form.h"

#include <functional>
#include <memory>

class QPoint;

namespace ob::grid {
class FlexGrid;
}

class Main003 : public ob::forms::Form, public GridWindow::Commands {
    Q_OBJECT
public:
    explicit Main003(QWidget* parent = nullptr);
    ~Main003() override;

    // The worksheet shown, while it is loaded (nullptr otherwise).
    static Main003* Instance();

    ob::grid::FlexGrid* vsFlexGrid1;

    // The window's variables live as long as the program: closing the
    // window and opening it again finds them as the closing left them.
    // The busy flag: 1 while a routine rewrites the grid as a whole, and from
    // the closing of the window until the next fill.
    static int Set_Data_FLG;
    static int& Syori_Chu_FLG;
    // The values of the subtotal row the last fill or recount wrote.
    static Main003Subtotal::Sums Sum;

    // Lays the grid out by Work_Mode and fills it: "sele" the rows selected
    // on the detail-entry screen, "all" the rows of its level, "data_all" the
    // whole estimate under the selection conditions.
    void Form_Load2(const QString& Set_Data_flg);
    void Main003_Resize();
    void Main003_Set_vsF1_Sekisan();
    void Main003_Set_vsF1_Zaiseki();

    // Grid-window commands.
    void Main003_Search_Last_Row(int& Last_Row) const;
    void Main003_Move_First_Row();
    void Main003_Move_Last_Row();
    void Main003_AddItem();
    void Main003_RemoveItem();
    void Main003_Set_Clipboard(int Shori_flg);
    void Main003_Get_Clipboard();
    void Main003_Array();
    void Main003_Sort_RTN(const QString& Shori_flg, int Sort_Key);
    // Rebuilds the subtotal row from the rows above it ("再計算").
    void Main003_Shoukei_Keisan();
    void Main003_OutPut_CSV();
    void Set_from_Dentaku();
    void Set_Color_RTN(short R1, short G1, short B1, short R2, short G2, short B2, short SysColor);

    // The line calculations (after-edit handling of row Row, column Col).
    void Sekisan_Keisan_RTN(int Row, int Col, const Main002Keisan::Edit_Before* before = nullptr);
    void Zaiseki_Keisan_RTN(int Row, int Col, const Main002Keisan::Edit_Before* before = nullptr);

    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(GridWindow::Role) const override { return true; }
    void AddItem() override { Main003_AddItem(); }
    void RemoveItem() override { Main003_RemoveItem(); }
    void Set_Clipboard(int Shori_flg) override { Main003_Set_Clipboard(Shori_flg); }
    void Get_Clipboard() override { Main003_Get_Clipboard(); }
    void Array() override { Main003_Array(); }
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { Main003_Sort_RTN(Shori_flg, Sort_Key); }
    void Move_First_Row() override { Main003_Move_First_Row(); }
    void Move_Last_Row() override { Main003_Move_Last_Row(); }
    int Search_Last_Row() const override;

    // Grid events.
    void vsFlexGrid1_BeforeEdit(int Row, int Col, bool& Cancel);
    void vsFlexGrid1_AfterEdit(int Row, int Col);
    void vsFlexGrid1_RowColChange();
    void vsFlexGrid1_DblClick();
    void vsFlexGrid1_MouseDown(int Button, int Shift, double X, double Y);
    void vsFlexGrid1_GotFocus();
    void vsFlexGrid1_AfterUserResize(int Row, int Col);
    void vsFlexGrid1_SelChange();

    // The lines a worksheet holds at most: the grid's rows less the empty
    // row and the subtotal row.
    static constexpr int Max_Lines = Main003Columns::Grid_Rows - 3;

    // Registers the routines the main window calls by name ("Main003.Show",
    // "Main003.Form_Load2", "Main003_Shoukei_Keisan", "SOption1.ShowModal", ...).
    static void Register_Routines();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    bool timber() const;
    const Main003Columns::Sheet& sheet() const;
    void layOut(bool timber);
    void Reset_LineNo();
    void writeRowNumber(int r);
    // Fills.
    void Set_Data_Sele_Sekisan() { copyFromDetail(false); }
    void Set_Data_All_Sekisan() { copyFromDetail(true); }
    void Set_Data_Sele_Zaiseki() { copyFromDetail(false); }
    void Set_Data_All_Zaiseki() { copyFromDetail(true); }
    void Set_Data_DB_Sekisan() { fillFromDatabase(); }
    void Set_Data_DB_Zaiseki() { fillFromDatabase(); }
    void copyFromDetail(bool all);
    void fillFromDatabase();
    // Writes the subtotal row of rows 1 .. lines into row lines + 2; false
    // (after a message) when a sum is too large.
    bool closeFill(int lines);
    void uncheckedBoxes(int r1, int r2);
    // Removes row r without shrinking the grid.
    void removeRowKeepingCount(int r);
    // The subtotal row rebuilt; false when nothing changed.
    bool recountSubtotal();
    void calculate(int Row, int Col, const Main002Keisan::Edit_Before* before = nullptr);
    void textColumnIme(int col);

    GridWindow::FlexCells m_cells;
    Main003Keisan m_calc;
    std::unique_ptr<GridWindow::Contract> m_contract;
    QString m_lastCsv;          // the save dialog's file name, kept while the window is open
    QString m_editOld;
    int m_editRow = -1, m_editCol = -1;
    Number_Input::Paste_Left_Cells m_pasteLeft;   // the cells a paste left as they were
};
