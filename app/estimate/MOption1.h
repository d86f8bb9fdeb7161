// The detail-entry options dialog "明細入力オプション設定": the ten options
// of MOption_Data in groups of check boxes that act as option buttons, read
// from "MOption.dat" at every opening and written back by "更　新".
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MOption1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit MOption1(QWidget* parent = nullptr);

    ob::forms::ControlArray<QCheckBox> Check0{"Check0"}, Check1{"Check1"}, Check2{"Check2"}, Check3{"Check3"},
        Check4{"Check4"}, Check5{"Check5"}, Check6{"Check6"}, Check7{"Check7"};
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};
    QGroupBox *Frame1, *Frame2, *Frame3, *Frame5, *Frame6, *Frame7;
    QLineEdit* Text1;
    QLabel *Label1, *Label2;

    // "更　新": the controls into MOption_Data, then "MOption.dat" rewritten.
    // False (after a message) when the file could not be written; the old
    // file then stays.
    bool Update_MOption_Data();
    void Command1_Click(int Index);

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_rateShown;   // the rate box as last shown by the dialog
    void Read_MOption_Data();
    void Teiritu_Check_RTN();
    void groupRule(int group, int index, bool checked);
    void clearRounding();
    bool anyChecked(const ob::forms::ControlArray<QCheckBox>& a) const;
    int checkedIndex(const ob::forms::ControlArray<QCheckBox>& a) const;
};
