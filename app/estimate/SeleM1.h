// The estimate list: every estimate header with its first customer, one row
// per estimate, and the buttons that start, open, delete and copy estimates.
#pragma once

#include "dao/Dao.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "grid/FlexGrid.h"

#include <QPushButton>
#include <functional>
#include <vector>

// What the list needs of the main window and of the windows it opens. The
// main window fills these in; a step left empty is skipped.
struct SeleM1_Host {
    std::function<ob::dao::Database()> Estimate_Database;   // the open estimate database
    std::function<void()> Show_List;                         // show the list window (not modal)
    std::function<void()> Layout_List;                       // place the grid and the buttons
    std::function<void()> Show_MOption1;                     // detail-entry options, modal
    std::function<void()> Show_Main001;                      // header window (not modal)
    std::function<void()> Open_Estimate_Queries;             // lines and timber lines of Mitumori_No
    std::function<void()> Set_Tree_RTN;                      // rebuild the estimate tree
    // Deletes the estimates with these numbers and all their lines; asks nothing.
    std::function<void(const std::vector<int>&)> Delete_Estimates;
    std::function<void()> Unload_EditMast1, Unload_Main002, Unload_Main001;
    std::function<void(const QString& Form_Name)> Set_Color_Theme_RTN;
    // Runs the copy-as-new dialog for Mitumori_No; by default MyMSG1, modal.
    std::function<void()> Run_Copy_Dialog;
};

class SeleM1 : public ob::forms::Form {
    Q_OBJECT
public:
    enum Button { New = 0, Select = 1, Delete = 2, Close = 3, Copy = 4 };

    explicit SeleM1(QWidget* parent = nullptr);

    SeleM1_Host Host;

    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};
    ob::grid::FlexGrid* vsFlexGrid1;
    ob::dao::Recordset RS_Main001;

    // Grid size, widths, headers and row numbers from a freshly opened RS_Main001.
    void SeleM1_Set_vsF1();
    // The data rows from RS_Main001.
    void SeleM1_Set_Data_to_vsF1();
    // "a" ascending, "d" descending by the current column; Sort_Key is unused.
    void SeleM1_Sort_RTN(const QString& Shori_flg, int Sort_Key);
    void SeleM1_Move_First_Row();
    void SeleM1_Move_Last_Row();
    void Set_Color_RTN(int R1_i, int G1_i, int B1_i, int R2_i, int G2_i, int B2_i, int Sys_Color_i);

    // The estimate numbers of the selected rows (cursor row to selection end).
    std::vector<int> Selected_Keys() const;

    // The actions of the five buttons; a double click on the grid is 1.
    void SeleM1_Command1_RTN(int Index);
    // The list-opening routine of every caller: shows the list refilled from
    // the database; does nothing while it is shown.
    void Open_List_RTN();
    // The list hidden: grid cleared, RS_Main001 closed, SeleM1_FLG = 2.
    void SeleM1_Hide_RTN();
    // The list shown: SeleM1_FLG = 1; laid out and refilled unless a button
    // action runs.
    void SeleM1_Size_RTN();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void Reset_LineNo();
    int Current_Key() const;
    void Keep_Rows_Even(int Row);
};
