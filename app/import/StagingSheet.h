// The frame every staging sheet shares: an MDI child under its target
// window (the detail-entry screen, or the master editor) with one read-only
// grid of one row per line or record read and a row of buttons along the
// bottom; the row numbers, the sort on the cursor's column or on the six
// hidden sort columns, the first and last row, the selected block, the
// placement in the lower part of the client area, and the grid events of
// the sheets (popup menu PopM3, row heights, no cell edited). Exchange_Sheet (the
// sibling programs' files) and CSV_Sheet (the CSV import) fill it.
#pragma once

#include "GridCommands.h"
#include "StagingMoves.h"
#include "StagingColumns.h"
#include "StagingSortTarget.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QPushButton;
class Main002;

namespace ob::grid {
class FlexGrid;
}

class Staging_Sheet : public ob::forms::Form, public GridWindow::Commands, public Staging_Sort_Target {
    Q_OBJECT
public:
    static constexpr int Sort_Columns = 6;

    ob::grid::FlexGrid* vsFlexGrid1;
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};

    int Search_Last_Row() const override;   // the grid's row count

    // The main window's sort and first/last-row commands.
    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(GridWindow::Role role) const override;
    // "a"/"d": on the cursor column; "aa"/"dd": on the first Sort_Key hidden
    // sort columns, then the cursor to row 1, column 1.
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override;
    // Copies, in every row, the column each key names (0: none) into the
    // hidden sort columns.
    void Set_Sort_Key(const std::array<int, 6>& keys) override;
    void Move_First_Row() override;
    void Move_Last_Row() override;
    // Numbers the rows from row `from` on; the rows above keep theirs.
    void Set_LineNo_RTN(int from = 1);
    // Lower half of the main window; Resize2 the place the target window leaves.
    void Sheet_Resize();
    void Sheet_Resize2(double Top_si, double Height_si);
    // The buttons take the first colour and the grid's fixed cells the
    // second, or both the system's button face when Sys_Color_i is not 0.
    void Set_Color_RTN(short R1_i, short G1_i, short B1_i, short R2_i, short G2_i, short B2_i, short Sys_Color_i);

    // The selected data rows, top to bottom: from the smaller to the larger
    // of the cursor row and the selection's end row; none without data rows.
    std::optional<std::pair<int, int>> Selected_Rows() const;
    // The first of the six hidden sort columns.
    int First_Sort_Column() const;

    // Registers the sheet's Show (when given), Unload and Resize2 routines;
    // open makes and shows the sheet, find gives the open one.
    static void Register_Sheet(const QString& show, const QString& unload, const QString& resize2,
                               const std::function<void()>& open, const std::function<Staging_Sheet*()>& find);

protected:
    // Takes the rows a move took off the grid: grid row i + offset for each
    // i of taken (ascending), every run of neighbouring rows in one removal.
    void Remove_Taken_Rows(const std::vector<int>& taken, int offset);

    // hiddenAfterSort: columns the sheet keeps after the six sort columns.
    // The sheet is the current window of its name in the window table from
    // its making until it is deleted (or a sheet lets go of it sooner); its
    // open flag is the table's.
    Staging_Sheet(const QString& name, const QStringList& buttons, int hiddenAfterSort, QWidget* parent);

    virtual void Command1_Click(int Index) = 0;
    // The load event: the target window makes room above the sheet.
    virtual void Make_Room();
    // Run at the end of the load event, once the open flag is set.
    virtual void Loaded() {}
    // After "終　　了" has unloaded the sheet: the target window is maximised.
    virtual void After_Close();

    // Rows (header included), column 0 for the row numbers, the columns
    // given from column 1, the six hidden sort columns (headed by
    // sortHeader with %1 their number) and the columns kept after them; the
    // alternate back colour, widths, headers, alignments, types and formats,
    // the check boxes of check columns.
    void Lay_Out_Grid(int rows, const std::vector<Staging_Column>& columns, const QString& sortHeader);
    // Unloads the sheet, then After_Close.
    void Finish();
    // Shows a sheet made for one showing as a child of the main window
    // without border or title bar (alone when there is none); once unloaded
    // it is deleted with its frame.
    static void Show_In_Main_Window(Staging_Sheet* sheet);

    void Form_Load() override;
    void Form_Resize() override;
    void showEvent(QShowEvent* e) override;

    // The sheet's open flag in the window table: 1 from its load, 0 from
    // its unload.
    void Set_Open_Flag(int value) const;

private:
    // The grid events: right button shows PopM3, the grid getting the focus
    // numbers the current row, a row resized by the user sets every row (at
    // least 300 twips), a selection from row 1 to the last row gives every
    // row the header row's height, every edit refused.
    void Wire_Row_Events();
    void Bind_Button_Key(QPushButton& button);

    int hiddenAfterSort_;
    // "1", "2", …: one text for each row number, shared by the cells that show it.
    std::vector<QString> lineNumbers_;
};

// The detail grid of the detail-entry screen as the moves see it: texts and
// check boxes written as from code, the line calculations of the screen.
class Detail_Screen_Target final : public Staging_Moves::Detail_Target {
public:
    explicit Detail_Screen_Target(Main002& w) : w_(w) {}
    bool Timber_Layout() const override;
    int First_Free_Row() override;
    int Last_Line_Row() const override;
    void Set_Text(int row, int col, const QString& text) override;
    void Set_Check(int row, int col) override;
    void Calculate(int row, int col) override;
    bool Try_Line(const Line_Fill& fill) override;

private:
    Main002& w_;
};
