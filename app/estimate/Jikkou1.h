// The execution budget table "実行予算書テーブル": the whole open estimate as
// one flat table with both cost bases (SheetTable, Table::Jikkou1), the data
// source of every printed document. Its cells (Cells(), vsFlexGrid1) are read
// by row and column; Jikkou1_Search_Last_Row gives the row after the last
// line row; Genka_Mode names the basis that columns 10, 11, 12 and 15 show.
#pragma once

#include "TableWindow.h"

class Jikkou1 : public Table_Window {
    Q_OBJECT
public:
    explicit Jikkou1(QWidget* parent = nullptr);
    ~Jikkou1() override;

    // The program's table, made on first use and wired to the main window.
    static Jikkou1* Instance();
    // The program's table while it is loaded (Jikkou1_FLG 1), else nullptr.
    static Jikkou1* Loaded();
    // Registers the routines the main window and the print run call by name.
    static void Register_Routines();
    static Routine_List Routine_Table(const std::function<Jikkou1*()>& window);

    // Builds the table from the open estimate and shows the purchase-cost
    // basis (Genka_Mode "仕入原価"); false when nothing was built.
    using Table_Window::Set_Data_RTN_Sekisan;
    // Exchanges the two cost bases on every row and flips Genka_Mode.
    void Jikkou1_Change_Genka();
    void Jikkou1_Search_Last_Row(int& Last_Row) const { Last_Row = Search_Last_Row(); }
    int Jikkou1_Search_Last_Row() const { return Search_Last_Row(); }
    void Jikkou1_Move_First_Row() { Move_First_Row(); }
    void Jikkou1_Move_Last_Row() { Move_Last_Row(); }
    void Jikkou1_OutPut_CSV() { OutPut_CSV(); }

protected:
    void After_Build() override;
    bool Unload_Refused() const override;
    void Before_Resize() override;
    void Grid_Mouse_Down(int Button) override;
    bool Cost_Shown() const override;
    bool List_Price_Base() const override;
};
