// The master editor: every row of one unit-price master in a grid, in the
// standard or the timber layout, edited in place. Closing the window stores
// the grid into the master's table in one transaction (a save the database
// refuses keeps the window open and names the row); deleting or tidying rows
// away deletes their records at once. 材積 follows every edit of 厚, 幅, 長.
#pragma once

#include "GridCells.h"
#include "GridCommands.h"
#include "GridWindow.h"
#include "NumberInput.h"

#include "forms/Form.h"

#include <QString>

#include <functional>
#include <memory>

namespace ob::grid {
class FlexGrid;
}

class EditMast1 : public ob::forms::Form, public GridWindow::Commands {
    Q_OBJECT
public:
    explicit EditMast1(QWidget* parent = nullptr);
    ~EditMast1() override;

    // The program's one master editor, made on first use and again once its
    // frame went with the main window.
    static EditMast1* Instance();
    // "EditMast1.Show", "EditMast1.Unload", "EditMast1.EditMast1_OutPut_CSV".
    static void Register_Routines();

    ob::grid::FlexGrid* vsFlexGrid1 = nullptr;

    int Event_Stop_FLG = 0;   // 1 while the program rewrites the grid
    int Unload_FLG = 0;       // 1 from the start of closing
    int Array_FLG = 0;        // 1 while the tidy runs

    bool Timber() const;      // the layout shown (Mast_Mode "zaiseki")

    // ---- Grid-window routines ----------------------------------------------
    void EditMast1_Resize(const QString& From_S);
    void Zaiseki_Keisan_RTN(int Row, int Col);
    void EditMast1_AddItem();
    void EditMast1_RemoveItem();
    void EditMast1_Set_Clipboard(int Shori_flg);
    void EditMast1_Get_Clipboard();
    void EditMast1_Array();
    void EditMast1_Search_Last_Row(int& Last_Row) const;
    void EditMast1_Move_Last_Row();
    void EditMast1_Move_First_Row();
    void Reset_LineNo();
    void EditMast1_Sort_RTN(const QString& Shori_flg, int Sort_Key);
    void EditMast1_OutPut_CSV();
    void Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor);

    // Writes the CSV file of the grid; false after a message when there is
    // no line or the file could not be written (an existing file then stays).
    bool Write_CSV(const QString& Path);

    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(GridWindow::Role) const override { return Mast_Open(); }
    void AddItem() override { EditMast1_AddItem(); }
    void RemoveItem() override { EditMast1_RemoveItem(); }
    void Set_Clipboard(int Shori_flg) override { EditMast1_Set_Clipboard(Shori_flg); }
    void Get_Clipboard() override { EditMast1_Get_Clipboard(); }
    void Array() override { EditMast1_Array(); }
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { EditMast1_Sort_RTN(Shori_flg, Sort_Key); }
    void Move_First_Row() override { EditMast1_Move_First_Row(); }
    void Move_Last_Row() override { EditMast1_Move_Last_Row(); }
    int Search_Last_Row() const override;

    // Grid events.
    void vsFlexGrid1_BeforeEdit(int Row, int Col, bool& Cancel);
    void vsFlexGrid1_AfterEdit(int Row, int Col);
    void vsFlexGrid1_RowColChange();
    void vsFlexGrid1_AfterUserResize(int Row, int Col);

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    bool Mast_Open() const;
    void Set_vsF1_Mast(bool timber);
    void Read_Mast_TBL(bool timber);
    // Stores the grid; false after a message naming the row.
    bool UpDate_Mast_TBL();
    void Ime(int switchNo);
    void Number_Rows(int from, int to);
    GridWindow::Deletion Delete_Row_Record(int row);

    // A typed price or size that is no number, or too large for its field
    // (or, for a size, for the volume), is told and (Row, Col) gets Old back.
    bool Accept_Typed_Value(int Row, int Col, const QString& Old);

    GridWindow::FlexCells m_cells;
    std::unique_ptr<GridWindow::Contract> m_contract;
    int m_editRow = -1, m_editCol = -1;   // the cell being edited and its text before
    QString m_editOld;
    Number_Input::Paste_Left_Cells m_pasteLeft;   // the cells a paste left as they were
    QString m_lastCsv;
};
