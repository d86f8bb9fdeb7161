// The company and user profile window: three profiles (company lines, logo,
// staff names) of which one is active, and the tax percent, profit-rate
// basis, bank accounts and invoice registration number.
#pragma once

#include "Declare1.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "grid/FlexGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <functional>

class User1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit User1(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Text2;
    ob::forms::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};
    QGroupBox* Frame1;
    QLabel* Image1;
    ob::forms::ControlArray<QPushButton> Command2{QStringLiteral("Command2")};
    QGroupBox* Frame2;
    ob::grid::FlexGrid* vsFlexGrid1;
    QLineEdit* Text3;
    ob::forms::ControlArray<QRadioButton> Option1{QStringLiteral("Option1")};
    QLineEdit *Text4, *Text5, *Text6, *Text7;
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};
    QPushButton* Command3;

    int Busy_flg = 0;
    QString Logo_Path;
    int Logo_Change_flg = 0;
    QString Logo_Ext;

    void Set_Data_to_vsF1();
    void User1_Set_vsF1();
    void User1_Search_Last_Row(int& L) const;
    // True when the shown profile was written whole; else it was told and
    // the window keeps what was typed.
    // `with`: files that go with the profile, placed as one with it.
    bool UpDate_Check_RTN(const Declare1::File_Set& with = {});
    bool UpDate_User1_RTN(int L, Declare1::File_Set files = {});
    void Change_User_RTN();

    // Buttons: 0 "登　録", 1 "ｷｬﾝｾﾙ"; 0 "読み込み", 1 "削　除"; "追加・変更".
    // 登録 refuses an unusable tax percent or registration number and stays;
    // ｷｬﾝｾﾙ (and Escape) then closes without writing any of those settings.
    void Command1_Click(int Index);
    void Command2_Click(int Index);
    void Command3_Click();
    void Image1_DblClick();

    bool HasPicture() const { return m_picture; }

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Unload(int& Cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Runs an entry from the event loop inside the program's event guard.
    bool Guarded(const char* routine, const std::function<void()>& entry);
    void Fill_From_Profile();
    void Enable_Profile(bool on);
    // The tax and bank settings as typed. When the tax percent or the
    // registration number is not usable: what to tell, one line for each,
    // and the first box refused; settings are then not filled.
    struct Typed_Settings {
        double percent = 0;
        int basis = 0;
        Declare1::Kouza_Lines kouza;
    };
    QStringList Typed_Settings_Of_Window(Typed_Settings& settings, QLineEdit*& refusedBox);
    static void Apply_Settings(const Typed_Settings& settings);
    // Each box takes the length its printed block holds.
    void Limit_Lengths();
    void Clear_Picture();
    bool Show_Picture(const QString& path);
    void Cell_Entered();
    bool m_picture = false;
};

namespace User1_Logo {
// The full path of a profile's logo: the name must be a bare file name in
// the data folder (a name differing only in case is found too). Empty when
// the name is empty, not a bare name or no such file exists.
QString Logo_File(const QString& Logo_Name);
} // namespace User1_Logo
