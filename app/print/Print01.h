// The cover print dialog: one of eight cover layouts (A4 or B5 landscape,
// normal or general-purpose form, blue or black frame), the company and
// customer honorifics and the tax option, then a preview or a print run of
// one cover page. A layout whose cover module is not part of the program is
// listed but cannot be chosen.
#pragma once

#include "PrintDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

class Print01 : public Print_Dialogs::Print_Dialog {
    Q_OBJECT
public:
    explicit Print01(QWidget* parent = nullptr);

    QComboBox* Combo1 = nullptr;
    ob::forms::ControlArray<QGroupBox> Frame{QStringLiteral("Frame")};    // Frame1 … Frame3 by number
    ob::forms::ControlArray<QCheckBox> Check1{QStringLiteral("Check1")};  // 会社名敬称
    ob::forms::ControlArray<QCheckBox> Check2{QStringLiteral("Check2")};  // 顧客名敬称
    ob::forms::ControlArray<QCheckBox> Check3{QStringLiteral("Check3")};  // 消費税

    struct Layout_Entry {
        QString text;
        QString module;
        QString colour;   // "青" or "黒"
    };
    // The eight layouts in the order of the list.
    static const std::vector<Layout_Entry>& Layouts();
    static bool Layout_Available(const Layout_Entry& layout);
    static bool Any_Layout_Available();

    void Read_Options(Print_Run::Print_Data& data) override;

protected:
    QString Doc_Name() const override { return QStringLiteral("表紙"); }
    QString Progress_Word() const override { return QStringLiteral("表紙"); }
    void Enable_Options(bool on) override;
    std::optional<Layout> Chosen_Layout() const override;
    void Form_Load() override;

private:
    const Layout_Entry* Chosen_Entry() const;
    void Settle_Run_Buttons();
};
