// The selection-conditions dialog "選択条件": the table (detail or timber
// lines), one value condition (field, operator, key), the classifications
// and the lowest-level choice for a worksheet of the whole estimate. OK
// stores them in the program-wide conditions and opens the worksheet;
// キャンセル and the close box clear them and open nothing.
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SOption1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit SOption1(QWidget* parent = nullptr);

    ob::forms::ControlArray<QCheckBox> Check1{"Check1"}, Check3{"Check3"}, Check4{"Check4"};
    ob::forms::ControlArray<QComboBox> Combo1{"Combo1"};
    ob::forms::ControlArray<QLabel> Label1{"Label1"};
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};
    QCheckBox* Check2;
    QLineEdit* Text1;

    // Opens the worksheet of the whole estimate after OK (set by the
    // registration: shows Main003 and runs its Form_Load2 with "data_all").
    static inline std::function<void()> Open_Worksheet;

    void Check1_Click(int Index);
    void Check2_Click();
    void Check4_Click(int Index);
    // An item picked from the list of box Index.
    void Combo1_Click(int Index);
    void Command1_Click(int Index);

    // The operator stored for the item at a list index ("" outside 0 to 6).
    static QString Operator_Of(int listIndex);

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void fillFields(bool timber);
    void clearConditions();
    bool m_ok = false;
};
