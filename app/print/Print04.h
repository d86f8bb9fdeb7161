// The invoice print dialog: the estimate dialog's options with one layout,
// a print date in the Japanese era and its own defaults, and the two invoice
// report modules.
#pragma once

#include "PrintDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

class Print04 : public Print_Dialogs::Estimate_Options_Dialog {
    Q_OBJECT
public:
    explicit Print04(QWidget* parent = nullptr);

    QCheckBox* Check6 = nullptr;                                           // 備考欄に定価をセット (not used)
    ob::forms::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};    // print date: era year, month, day
    QLabel* Label1 = nullptr;                                              // 令和 or 平成

    static bool Modules_Available();
    // The era label of an era year as typed: 平成 from 21 to 31, else 令和.
    static QString Era_Label(const QString& yearText);

    void Read_Options(Print_Run::Print_Data& data) override;

protected:
    QString Doc_Name() const override;
    QString Progress_Word() const override { return QStringLiteral("請求書"); }
    void Enable_Options(bool on) override;
    std::optional<Layout> Chosen_Layout() const override;
    void Form_Load() override;
};
