// The estimate print dialog: one of eight paper layouts, which parts to
// print (breakdown, detail or both), page breaks, zero suppression,
// honorifics and tax, then a preview or a print run. A layout whose report
// modules are not part of the program is listed but cannot be chosen.
#pragma once

#include "PrintDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

class Print02 : public Print_Dialogs::Estimate_Options_Dialog {
    Q_OBJECT
public:
    explicit Print02(QWidget* parent = nullptr);

    struct Layout_Entry {
        QString text;
        QString breakdown, detail;   // report modules
        QString mask;
    };
    // The eight layouts in the order of the list.
    static const std::vector<Layout_Entry>& Layouts();
    static bool Layout_Available(const Layout_Entry& layout);
    static bool Any_Layout_Available();
    // The layout the dialog opens on: "Ａ４　ヨコ　黒枠" when it can print,
    // else the first of the list that can.
    static QString First_Layout();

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
