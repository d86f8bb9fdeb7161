// The move-conditions dialog "移動条件設定": builds the fittings sheet's two
// move templates (名称欄, 規格欄) from six field buttons; "更　新" writes
// "Q3Option.dat" and then takes the templates into Q3Option_Data, "閉じる"
// leaves both as they were.
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Q3_Templates {
// The tokens of a template: "階・種類・幅×高"; characters other than the
// six field digits show nothing.
QString Tokens(const QString& templ);
// The digit of field button 0 to 5 ("1", "3", "4", "5", "6", "8").
QChar Digit(int button);
} // namespace Q3_Templates

class Q3Option1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit Q3Option1(QWidget* parent = nullptr);

    ob::forms::ControlArray<QRadioButton> Option1{"Option1"};
    ob::forms::ControlArray<QLineEdit> Text1{"Text1"};
    ob::forms::ControlArray<QPushButton> Command1{"Command1"}, Command2{"Command2"}, Command3{"Command3"};

    void Command1_Click(int Index);
    void Command2_Click(int Index);
    void Command3_Click(int Index);
    const std::array<QString, 2>& Joken_Code() const { return joken_; }

    static void Register_Routines();

protected:
    void Form_Load() override;

private:
    void Set_Text_RTN();
    std::array<QString, 2> joken_;
};
