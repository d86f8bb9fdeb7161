// The three modal dialogs of the master index: creating a master
// ("新規マスターの作成"), changing the price codes of a master
// ("マスター選択項目の変更") and deleting a master ("マスター削除").
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace ob::grid {
class FlexGrid;
}

class NewMast1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit NewMast1(QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;
    ob::forms::ControlArray<QCheckBox> Check1{QStringLiteral("Check1")};      // 標準タイプ, 材積タイプ
    ob::forms::ControlArray<QComboBox> Combo1{QStringLiteral("Combo1")};      // 原価欄, 仕入原価欄
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};  // 作　成, 閉じる
    ob::forms::ControlArray<QPushButton> Command2{QStringLiteral("Command2")};  // (2) 先頭, (3) 最後
    ob::grid::FlexGrid* VSFlexGrid1 = nullptr;

    int Sele_Genka = 0;
    int Sele_Shiire = 3;
    QString Mast_Name;

    void Check1_Click(int Index);
    void Combo1_Click(int Index, int item);
    void Command1_Click(int Index);
    void Command2_Click(int Index);
    // 0 when the name passed every check, 1 after the message of the first that failed.
    void Check_Mast_Name_RTN(int& Err_FLG);

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void Create_Master();
    void Set_vsF1_Mast_List();
    void Set_Mast_List_Data();
};

class ChaMast1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit ChaMast1(QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;                                               // the master names
    ob::forms::ControlArray<QComboBox> Combo2{QStringLiteral("Combo2")};      // 原価欄, 仕入原価欄
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};  // 変　　更, 閉じる

    int Genka_Code = 0;
    int Shiire_Code = 0;

    void Combo1_Click();
    void Combo2_Click(int Index, int item);
    void Command1_Click(int Index);
    // The master whose codes the window shows (empty: none).
    QString Shown_Master() const { return m_shown; }

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    // Finds the named master and shows its codes; false after the message
    // when there is none.
    bool Show_Codes(const QString& name);
    QString m_shown;
};

class DelMast1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit DelMast1(QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;                                               // the master names
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};  // 削　　除, 閉じる

    // The user chose entry `item` of the list (typing into the box chooses none).
    void Combo1_Choose(int item);
    void Command1_Click(int Index);

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void Fill_List();
    int m_chosen = -1;
    QString m_name;
};

namespace Mast_Dialogs {
// "NewMast1.ShowModal", "ChaMast1.ShowModal", "DelMast1.ShowModal".
void Register_Routines();
}
