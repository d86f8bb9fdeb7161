// The window the six-key sort dialogs share: the frame "ソート Key の 選択"
// with six editable key boxes in two columns ("第１ Key" to "第３ Key" on
// the left, "第４ Key" to "第６ Key" on the right), the buttons "昇　順",
// "降　順" and "キャンセル", the placing at the centre of the main window
// and the filling of the boxes. Each dialog says where its frame and buttons
// lie, which entries its boxes offer and what a sort does.
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

class Sort_Key_Dialog : public ob::forms::Form {
    Q_OBJECT
public:
    // Key n (1 to 6) is Combo1(n - 1): keys 1 to 3 on the left, 4 to 6 on
    // the right.
    ob::forms::ControlArray<QComboBox> Combo1{"Combo1"};
    ob::forms::ControlArray<QLabel> Label1{"Label1"};
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};

    // Index 0 "昇　順", 1 "降　順", 2 "キャンセル"; the dialog then closes.
    void Command1_Click(int Index);
    void Sort_Asc_RTN() { Sort_RTN(QStringLiteral("aa")); }
    void Sort_Desc_RTN() { Sort_RTN(QStringLiteral("dd")); }

    // The texts of the six key boxes, key 1 first, as typed or picked.
    QStringList Box_Texts() const;

protected:
    // Places in twips: the dialog's width (its height is 2640), the frame's
    // left and top, the three buttons' lefts.
    struct Geometry {
        int width;
        int frameLeft, frameTop;
        std::array<int, 3> buttonLefts;
    };
    Sort_Key_Dialog(const QString& name, const Geometry& place, QWidget* parent);

    // Centres the dialog on the main window and fills the key boxes.
    void Form_Load() override;
    // Empties the six boxes, gives boxes 2 to 6 "Key なし" first and every
    // box the entries in order; no entry is chosen.
    void Fill_Key_Lists(const QStringList& entries);

    virtual void Set_Key_List_RTN() = 0;
    // "aa" ascending, "dd" descending.
    virtual void Sort_RTN(const QString& Shori_flg) = 0;
};
