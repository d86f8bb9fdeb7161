// The estimate print dialog: one of eight paper layouts, which parts to
// print (breakdown, detail or both), page breaks, zero suppression,
// honorifics and tax, then a preview or a print run. A layout whose report
// modules are not part of the program is listed but cannot be chosen.
#pragma once

#include "PrintDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

class Print02 : public Print_Dialogs::Print_Dialog {
    Q_OBJECT
public:
    explicit Print02(QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;
    ob::forms::ControlArray<QGroupBox> Frame{QStringLiteral("Frame")};    // Frame1 … Frame6 by number
    ob::forms::ControlArray<QCheckBox> Check1{QStringLiteral("Check1")};  // 印刷モード
    ob::forms::ControlArray<QCheckBox> Check2{QStringLiteral("Check2")};  // 改ページ
    ob::forms::ControlArray<QCheckBox> Check3{QStringLiteral("Check3")};  // 会社名敬称
    ob::forms::ControlArray<QCheckBox> Check4{QStringLiteral("Check4")};  // 顧客名敬称
    ob::forms::ControlArray<QCheckBox> Check5{QStringLiteral("Check5")};  // 消費税
    ob::forms::ControlArray<QCheckBox> Check7{QStringLiteral("Check7")};  // 金額が"0"の時の印刷制限

    struct Layout_Entry {
        QString text;
        QString breakdown, detail;   // report modules
        QString mask;
    };
    // The eight layouts in the order of the list.
    static const std::vector<Layout_Entry>& Layouts();
    static bool Layout_Available(const Layout_Entry& layout);
    static bool Any_Layout_Available();

    // The options as the print command reads them.
    void Read_Options(Print_Run::Print_Data& data) override;

protected:
    QString Doc_Name() const override;
    QString Progress_Word() const override { return QStringLiteral("見積書"); }
    void Enable_Options(bool on) override;
    std::optional<Layout> Chosen_Layout() const override;
    void Form_Load() override;

private:
    void Settle_Run_Buttons();
};
