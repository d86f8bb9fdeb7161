// The calculator "CALCULATOR": a small fixed dialog over the key machine.
// "貼り付け" leaves the displayed value in Dentaku_Value with Dentaku_FLG 1
// and closes; the close box hands nothing over. Its buttons take no focus:
// every key goes to the dialog, which maps it by the character typed, and
// Enter and Space act as "=".
#pragma once

#include "DentakuKeys.h"

#include "forms/ControlArray.h"
#include "forms/Form.h"

class QLineEdit;
class QPushButton;

class Dentaku : public ob::forms::Form {
    Q_OBJECT
public:
    explicit Dentaku(QWidget* parent = nullptr);

    QLineEdit* Text1;
    ob::forms::ControlArray<QPushButton> Command1{"Command1"}, Command3{"Command3"}, Command4{"Command4"};
    QPushButton *Command2, *Command5;

    void Command1_Click(int Index);
    void Command2_Click();
    void Command3_Click(int Index);
    void Command4_Click(int Index);
    void Command5_Click();

    // Registers "Dentaku.ShowModal" for the main window.
    static void Register_Routines();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void run(const Dentaku_Keys::Press& p);
    Dentaku_Keys::Machine machine_;
};
