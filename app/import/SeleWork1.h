// The file-kind choice "ファイル選択" of the toolbar's import button: sets
// Read_Kind to 1 (structure), 12 (fittings) or 13 (room areas) by "確　定",
// and leaves it at 0 by "閉じる" or the close box.
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

class QPushButton;
class QRadioButton;

class SeleWork1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit SeleWork1(QWidget* parent = nullptr);
    ob::forms::ControlArray<QRadioButton> Option1{"Option1"};
    ob::forms::ControlArray<QPushButton> Command1{"Command1"};
    void Command1_Click(int Index);
    static void Register_Routines();

protected:
    void Form_Load() override;
};
