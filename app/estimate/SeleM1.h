// The estimate list: every estimate header with its first customer, one row
// per estimate, and the buttons that start, open, delete and copy estimates.
// The main window reaches it by routine name (Register_Routines).
#pragma once

#include "GridCommands.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "grid/FlexGrid.h"

#include <QPushButton>

#include <functional>
#include <initializer_list>
#include <vector>

class SeleM1 : public ob::forms::Form, public GridWindow::Commands {
    Q_OBJECT
public:
    enum Button { New = 0, Select = 1, Delete = 2, Close = 3, Copy = 4 };

    explicit SeleM1(QWidget* parent = nullptr);
    ~SeleM1() override;

    // The program's one list window, made on first use.
    static SeleM1* Instance();
    // Registers the routines the main window calls by name: "SeleM1.Open"
    // (the list-opening routine), "SeleM1.Show", "SeleM1.Unload",
    // "SeleM1.Clear_Grid", "SeleM1.SeleM1_Set_vsF1",
    // "SeleM1.SeleM1_Set_Data_to_vsF1", and the edit commands
    // "SeleM1_Sort_RTN", "SeleM1_Move_First_Row", "SeleM1_Move_Last_Row".
    static void Register_Routines();

    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};
    ob::grid::FlexGrid* vsFlexGrid1;

    // Opens RS_Main001 and prepares the grid: size, widths, headers, row numbers.
    void SeleM1_Set_vsF1();
    // The data rows from RS_Main001.
    void SeleM1_Set_Data_to_vsF1();
    // "a" ascending, "d" descending by the current column; Sort_Key is unused.
    void SeleM1_Sort_RTN(const QString& Shori_flg, int Sort_Key);
    void SeleM1_Move_First_Row();
    void SeleM1_Move_Last_Row();

    // The commands the main window runs on the list: sorting and the moves.
    ob::grid::FlexGrid* Grid() const override { return vsFlexGrid1; }
    bool Offers(GridWindow::Role role) const override
    {
        using GridWindow::Role;
        return role == Role::Sort_RTN || role == Role::Move_First_Row || role == Role::Move_Last_Row;
    }
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { SeleM1_Sort_RTN(Shori_flg, Sort_Key); }
    void Move_First_Row() override { SeleM1_Move_First_Row(); }
    void Move_Last_Row() override { SeleM1_Move_Last_Row(); }
    void Set_Color_RTN(int R1_i, int G1_i, int B1_i, int R2_i, int G2_i, int B2_i, int Sys_Color_i);
    // Empties the grid and closes RS_Main001 (the list is hidden).
    void Clear_Grid();

    // The estimate numbers of the selected rows, cursor row to selection end.
    std::vector<int> Selected_Keys() const;

    // The actions of the five buttons; a double click on the grid is 1.
    void SeleM1_Command1_RTN(int Index);
    // The list-opening routine of every caller: shows the list refilled from
    // the database; while it is shown, reads it again only when its last
    // reading failed (another program held the file, say).
    static void Open_List_RTN();
    // Shows the list window in the main window (loading it first).
    static void Show_List();

    // The steps of the unload, in order. An error 3420 (the list was already
    // closed) skips its step; any other is shown as "エラーが発生しました。
    // SeleM1.Form_Unload : No =" and its number, titled "警　告", and ends
    // the program at once, without the program-end routine and without the
    // steps after it. False after such an error.
    static bool Run_Unload_Steps(std::initializer_list<std::function<void()>> steps);

protected:
    // Enter on the list does what 選　択 does.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void Run_Action(int Index);   // the action itself, after the checks
    void Reset_LineNo();
    int Current_Key() const;
    // 選択 and コピー新規 without an estimate under the cursor.
    void Tell_None_Chosen() const;
    void Keep_Rows_Even(int Row);

    bool m_unread = false;   // the last filling could not read the estimates
};
