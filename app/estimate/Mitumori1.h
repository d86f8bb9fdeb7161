// The estimate sheet table "見積書テーブル": the whole open estimate as one
// flat table of quantities, unit prices and amounts (SheetTable,
// Table::Mitumori1), where a lump-sum discount is given.
#pragma once

#include "TableWindow.h"

class Mitumori1 : public Table_Window {
    Q_OBJECT
public:
    explicit Mitumori1(QWidget* parent = nullptr);
    ~Mitumori1() override;

    // The program's table, made on first use and wired to the main window.
    static Mitumori1* Instance();
    // The program's table while it is loaded (Mitumori1_FLG 1), else nullptr.
    static Mitumori1* Loaded();
    static void Register_Routines();
    static Routine_List Routine_Table(const std::function<Mitumori1*()>& window);

    void Mitumori1_Search_Last_Row(int& Last_Row) const { Last_Row = Search_Last_Row(); }
    int Mitumori1_Search_Last_Row() const { return Search_Last_Row(); }
    void Mitumori1_Move_First_Row() { Move_First_Row(); }
    void Mitumori1_Move_Last_Row() { Move_Last_Row(); }
    void Mitumori1_OutPut_CSV() { OutPut_CSV(); }
};
