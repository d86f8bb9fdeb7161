// The detail-entry screen "明細入力": one level of the estimate tree in a
// grid, as detail lines (積算2) or as the timber-volume list under one line
// (材積1), with the level's totals below. It moves down, up and to a tree
// node, storing the level it leaves, and offers the grid-window commands.
#pragma once

#include "GridCells.h"
#include "GridCommands.h"
#include "GridWindow.h"
#include "Main002Keisan.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPoint;

namespace ob::grid {
class FlexGrid;
}
namespace ob::dao {
class Recordset;
}

class Main002 : public ob::forms::Form, public GridWindow::Commands {
    Q_OBJECT
public:
    explicit Main002(QWidget* parent = nullptr);
    ~Main002() override;

    // The screen shown, while it is loaded (nullptr otherwise).
    static Main002* Instance();

    ob::grid::FlexGrid* vsFlexGrid1;
    QWidget* Picture1;
    ob::forms::ControlArray<QLabel> Label1{"Label1"}, Label2{"Label2"};
    ob::forms::ControlArray<QLineEdit> Text1{"Text1"};

    int Grid_Busy_FLG = 0;              // 1 while the program lays out, fills or saves the grid
    int& Event_Stop_FLG = Grid_Busy_FLG;
    int Sort_FLG = 0;
    int Sort_Change_FLG = 0;
    Main002Keisan Calc;                 // line calculations and level totals

    // Layouts.
    void Main002_Set_vsF1_Sekisan();
    void Main002_Set_vsF1_Zaiseki();
    // "仕入原価の非表示" (false) and "仕入原価の表示" (true): the widths of
    // 売単価 and the purchase-cost columns of the layout shown (0 or 1500)
    // and the totals boxes of the purchase-cost amount and final profit. The
    // main window's View menu runs it by "Main002.Set_Shiire_Visible".
    void Set_Shiire_Visible(bool shown);
    void Main002_Resize(const QString& From_Form);

    // Levels.
    void Main002_Set_Data_RTN();
    void Main002_Up_Kaisou();
    void Main002_Tree_Click(const QString& Tree_Key);
    void Set_Data_RTN2_Sekisan();
    void Set_Data_RTN2_Zaiseki();
    // The level saves; false (after a message) when the database refused the
    // level, which then stays as it was stored before.
    bool UpDate_Sekisan2_TBL();
    bool UpDate_Zaiseki1_TBL();
    // The grouping switch of the Options menu: false (after a message) when
    // grouping is refused because a line of the level has a lower level.
    bool Group_Allowed();
    // The calculator's value into the current cell, as a typed edit.
    void Set_from_Dentaku();

    // Line calculations.
    void Sekisan_Keisan(int Row, int Col, const Main002Keisan::Edit_Before* before = nullptr);
    void Zaiseki_Keisan(int Row, int Col, const Main002Keisan::Edit_Before* before = nullptr);
    void Uritanka_Marume_RTN(ob::rt::Money Price, ob::rt::Money& Result) { Main002Keisan::Uritanka_Marume_RTN(Price, Result); }
    void Goukei_Saikeisan();

    // Grid-window commands.
    void Main002_Search_Last_Row(int& Last_Row) const;
    void Main002_Move_First_Row();
    void Main002_Move_Last_Row();
    void Main002_AddItem();
    void Main002_RemoveItem();
    void Main002_Set_Clipboard(int Shori_flg);
    void Main002_Get_Clipboard();
    void Main002_Array();
    void Main002_Sort_RTN(const QString& Shori_flg, int Sort_Key);
    void Reset_LineNo();

    // The same commands as the main window runs them.
    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(GridWindow::Role) const override { return true; }
    void AddItem() override { Main002_AddItem(); }
    void RemoveItem() override { Main002_RemoveItem(); }
    void Set_Clipboard(int Shori_flg) override { Main002_Set_Clipboard(Shori_flg); }
    void Get_Clipboard() override { Main002_Get_Clipboard(); }
    void Array() override { Main002_Array(); }
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { Main002_Sort_RTN(Shori_flg, Sort_Key); }
    void Move_First_Row() override { Main002_Move_First_Row(); }
    void Move_Last_Row() override { Main002_Move_Last_Row(); }
    int Search_Last_Row() const override
    {
        int last = 1;
        Main002_Search_Last_Row(last);
        return last;
    }

    void Set_Group_Color();
    void Set_Color_RTN(short R1, short G1, short B1, short R2, short G2, short B2, short SysColor);

    // Grid events.
    void vsFlexGrid1_RowColChange();
    void vsFlexGrid1_BeforeEdit(int Row, int Col, bool& Cancel);
    void vsFlexGrid1_AfterEdit(int Row, int Col);
    void vsFlexGrid1_DblClick();
    // F12: down into the level of the line under the cursor, in whatever
    // column it stands, as the double-click on its row number goes (same
    // checks, same messages). A cell being typed in takes its text first.
    void Kaisou_Down_Key();
    void vsFlexGrid1_MouseDown(int Button, int Shift, double X, double Y);
    void vsFlexGrid1_GotFocus();
    void vsFlexGrid1_AfterUserResize(int Row, int Col);
    void vsFlexGrid1_SelChange();

    // "材積ﾃｰﾌﾞﾙ": the level becomes a timber list when it holds no stored
    // line (stored lines emptied on screen are deleted first, with their
    // question); false (after a message) when it keeps lines.
    bool Zaiseki_Table_RTN();

    // True while the level shown holds more lines than the grid: it is shown
    // in part and cannot be changed.
    bool Read_Only() const { return m_readOnly; }

    // The largest level the grid holds.
    static constexpr int Max_Lines = 8000;
    // Called inside the level save after each stored row (its number) and
    // after the parent line (0), before the save commits; for tests.
    static inline std::function<void(int row)> Row_Stored;

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;

private:
    enum class Prepare { InPlace, ToDetail, ToTimber };
    // Opens the new level's recordset; false (after a message) when the
    // level holds more lines than the grid has rows.
    bool openLevel(bool timber);
    // Loads the level into the grid prepared as `how` says, the cursor on
    // the name of the line with the ID lineId (a level left upwards), else
    // of the first row.
    void loadLevel(Prepare how, const QString& lineId = QString());
    // The amounts of the line whose lower level is shown (Keisan::Line_Amounts)
    // while that level is new to it: its 子 0; none at level 1.
    static std::optional<std::array<ob::rt::Money, 5>> newParentAmounts();
    void resizeParts();
    // The closing steps behind the level's save.
    void closeLevel();
    void restoreLevel(int kaisou, const QString& path, const QString& parent);
    // Steps of both loaders before the lines: totals, grouped state, colour;
    // false for an empty level.
    bool beginLoad(ob::dao::Recordset& rs);
    bool storeLevel(bool timber);
    // "明細を保存できませんでした。" with the reason, naming the row when known.
    static void Report_Save_Failure(const QString& reason, int row);
    // True (after a message) for a command that would change a read-only level.
    bool refuseReadOnly() const;
    // A typed or pasted number cell: normalised in place, or refused (after
    // a message) with the cell's old text put back.
    bool acceptNumberCell(int r, int c, const QString& oldText, bool quiet);
    bool saveShown();
    // The input-method switch a cell is edited by on a line of the kind (0 plain); 0 none.
    int editSwitch(int col, int rowKind) const;
    // What an edit of a cell in the column does on a line of the kind.
    enum class Cell_Edit { Editable, Display_Only, Refused };
    Cell_Edit cellEdit(int col, int rowKind) const;
    void prepareColumn(int col, bool inEdit, int rowKind, bool& cancel);
    int rowKind(int r) const;
    void ime(int switchNo);
    // What both layouts set on the grid from their column table.
    void layoutCommon(bool timber);
    bool lineHasLowerLevel(int r) const;
    // Writes the row's number into column 0 (or empties it when not shown).
    void writeRowNumber(int r, bool shown = true);

    // The level as loaded, detail lines or a timber list. While neither the
    // grid nor the file has been written since, and every stored line equals
    // what its row would write (checked at the first save that asks), a save
    // has no line to write and the level totals are these.
    struct Shown_As_Stored {
        quint64 gridStamp = 0;
        quint64 linesMark = 0;
        int mitumoriNo = 0, kaisou = 0, group = 0;
        bool timber = false;
        QString path;
        std::array<ob::rt::Money, 5> totals{};
        bool checked = false;
    };
    void noteLoaded(ob::dao::Recordset& rs, bool timber, const std::array<ob::rt::Money, 5>& totals);
    // Whether the rows show the recordset's lines as stored.
    bool linesShownAsStored(ob::dao::Recordset& rs, bool timber);
    bool stillAsStored(bool timber);
    std::optional<Shown_As_Stored> m_asStored;

    GridWindow::FlexCells m_cells;
    std::unique_ptr<GridWindow::Contract> m_contract;
    bool m_noSave = false;
    bool m_saving = false;
    bool m_readOnly = false;
    QString m_editOld;            // the text of the cell whose edit started last
    int m_editRow = -1, m_editCol = -1;
    Number_Input::Paste_Left_Cells m_pasteLeft;   // the cells a paste left as they were
    QString m_pasteOld;                           // what the cell being pasted into held
};

// Registers, under the names the main window calls ("Main002.Show",
// "Main002_AddItem", ...), the routines of the detail-entry screen and of the
// options dialog.
namespace Detail_Routines {
void Register();
}
