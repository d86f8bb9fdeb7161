// The six-key sort dialog: the user picks up to six key columns of the
// active detail screen, worksheet or master editor; the dialog copies their
// values into the grid's hidden sort columns and has the window sort its
// lines by them, ascending ("昇　順") or descending ("降　順").
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

class QComboBox;
class QLabel;
class QPushButton;

class Sort_Key : public ob::forms::Form {
    Q_OBJECT
public:
    explicit Sort_Key(QWidget* parent = nullptr);

    // Key n (1 to 6) is Combo1(n - 1): keys 1 to 3 on the left, 4 to 6 on
    // the right.
    ob::forms::ControlArray<QComboBox> Combo1{"Combo1"};
    ob::forms::ControlArray<QLabel> Label1{"Label1"};
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};

    void Command1_Click(int Index);
    void Sort_Asc_RTN() { Sort_RTN(QStringLiteral("aa")); }
    void Sort_Desc_RTN() { Sort_RTN(QStringLiteral("dd")); }

    static void Register_Routines();

protected:
    void Form_Load() override;

private:
    void Set_Key_List_RTN();
    void Sort_RTN(const QString& Shori_flg);
};
