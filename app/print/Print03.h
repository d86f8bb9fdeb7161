// The execution budget print dialog: breakdown, detail or both with one
// page numbering, page breaks of the detail report, the cost columns on the
// cost or the purchase-cost basis (offered only while purchase costs are in
// use), and blank calculated columns where quantity, cost or unit price is 0.
#pragma once

#include "PrintDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

class Print03 : public Print_Dialogs::Print_Dialog {
    Q_OBJECT
public:
    explicit Print03(QWidget* parent = nullptr);

    ob::forms::ControlArray<QGroupBox> Frame{QStringLiteral("Frame")};    // Frame1 … Frame4 by number
    ob::forms::ControlArray<QCheckBox> Check1{QStringLiteral("Check1")};  // 印刷モード
    ob::forms::ControlArray<QCheckBox> Check2{QStringLiteral("Check2")};  // 改ページ
    ob::forms::ControlArray<QCheckBox> Check3{QStringLiteral("Check3")};  // 原価欄印刷項目選択
    ob::forms::ControlArray<QCheckBox> Check4{QStringLiteral("Check4")};  // 計算項目が"0"の時の印刷制限
    ob::forms::ControlArray<QLabel> Label1{QStringLiteral("Label1")};

    // Both budget report modules are part of the program.
    static bool Modules_Available();

    void Check3_Click(int Index);
    void Read_Options(Print_Run::Print_Data& data) override;

protected:
    QString Doc_Name() const override { return QStringLiteral("実行予算書"); }
    QString Progress_Word() const override { return QStringLiteral("実行予算書"); }
    void Enable_Options(bool on) override;
    void Before_Data() override;
    std::optional<Layout> Chosen_Layout() const override;
    void Form_Load() override;
};
