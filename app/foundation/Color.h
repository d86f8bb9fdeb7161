// The dialog "画面イメージの変更": the user picks one of the four colour
// themes, sees its preview picture, applies it to the open windows and
// stores it in "COption.dat".
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

class Color : public ob::forms::Form {
    Q_OBJECT
public:
    explicit Color(QWidget* parent = nullptr);

    QComboBox* Combo1;
    QLabel* Picture1;
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};

    // The theme chosen in the dialog: 0 none, 1 to 4.
    int Sele_Color_No = 0;

    // Choosing an item of Combo1.
    void Combo1_Click();
    // 0 "Ｏ　Ｋ", 1 "キャンセル", 2 "適　用".
    void Command1_Click(int Index);
    // Stores Sele_Color_No as Color_No in "COption.dat". False, after the
    // message, when the file could not be written; Color_No and the old
    // file then stay as they were.
    bool UpDate_RTN();

protected:
    void Form_Load() override;

private:
    void showPreview(int no);
    void applyChosen();
};
