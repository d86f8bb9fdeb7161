// The document chooser of the print command: one button per document
// (cover, estimate, invoice, execution budget), each opening that
// document's print dialog, and the print font every report layout applies
// (Gothic or Mincho, bold, italic, or a font of the system's font dialog).
// Closing it closes the print dialogs and the execution budget table; it is
// refused while a print dialog runs a command.
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

class PFont1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit PFont1(QWidget* parent = nullptr);
    ~PFont1() override;

    QGroupBox* Frame1 = nullptr;
    ob::forms::ControlArray<QCheckBox> Check1{QStringLiteral("Check1")};      // 0 ゴシック 1 明朝 2 太字 3 イタリック
    QPushButton* Command3 = nullptr;                                           // その他のフォント
    QLineEdit* Text1 = nullptr;
    ob::forms::ControlArray<QPushButton> Command1{QStringLiteral("Command1")};  // 0 表紙 1 見積書 2 請求書 3 実行予算書 4 ｷｬﾝｾﾙ

    // Font_flg from the four boxes as they stand.
    void SetFont_flg();
    void Command1_Click(int Index);
    void Command3_Click();
    void Check1_Click(int Index);
    // The document buttons enabled for the dialogs and report modules built.
    void Settle_Buttons();

    // The program's one chooser (made on first use).
    static PFont1* Instance();
    static void Register_Routines();

protected:
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

private:
    void Clear_Custom_Font();

    QMetaObject::Connection m_keep_in_front;   // the MDI area's activation, made at each load
};
