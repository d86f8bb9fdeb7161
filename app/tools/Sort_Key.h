// The six-key sort dialog "ソート Key の 選択": the user picks up to six
// key columns of the active detail screen, worksheet or master editor; the
// dialog copies their values into the grid's hidden sort columns and has the
// window sort its lines by them, ascending ("昇　順") or descending ("降　順").
#pragma once

#include "SortKeyDialog.h"

class Sort_Key : public Sort_Key_Dialog {
    Q_OBJECT
public:
    explicit Sort_Key(QWidget* parent = nullptr);

    static void Register_Routines();

protected:
    void Set_Key_List_RTN() override;
    void Sort_RTN(const QString& Shori_flg) override;
};
