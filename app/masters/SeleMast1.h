// The master picker: the rows of one unit-price master below the
// detail-entry screen, across the main window. "選　　択" and a double click
// copy the selected master lines behind the detail grid's last line
// (MastPick); the master itself is never written from here.
#pragma once

#include "GridCells.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QPushButton>
#include <QString>

#include <functional>
#include <memory>

namespace ob::grid {
class FlexGrid;
}

// The detail-entry screen as the pick meets it; the detail screen fills it
// in when it registers its routines. A step left empty is skipped.
struct SeleMast1_Detail {
    std::function<std::unique_ptr<GridWindow::Cells>()> Cells;   // its grid, none while it is not loaded
    std::function<void(int r, int c)> Tick;               // ticks a check box of its grid
    std::function<void()> Reset_LineNo, Move_Last_Row, Maximize;
};

class SeleMast1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit SeleMast1(QWidget* parent = nullptr);
    ~SeleMast1() override;

    // The program's one master picker, made on first use and again once its
    // frame went with the main window.
    static SeleMast1* Instance();
    // "SeleMast1.Show", ".Unload", ".SeleMast1_Set_vsF1", ".SeleMast1_Resize2".
    static void Register_Routines();
    static SeleMast1_Detail& Detail();

    ob::grid::FlexGrid* vsFlexGrid1 = nullptr;
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};   // 選　　択, 閉　じ　る

    // Lays out the grid for the master's layout and loads its rows.
    void SeleMast1_Set_vsF1();
    void SeleMast1_Resize2(double Top_si, double Height_si);
    void Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor);
    void Command1_Click(int Index);
    // The pick of the selected rows into the detail grid.
    void Set_Mast_to_Main002();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void Set_Init_Size_RTN();
    bool m_found = false;
};
