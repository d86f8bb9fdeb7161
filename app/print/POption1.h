// The print offsets dialog "印刷位置補正": a vertical and a horizontal offset
// in millimetres that every report layout adds to its frames, kept in
// POption_Data and in "POption.dat".
#pragma once

#include "forms/ControlArray.h"
#include "forms/Form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

class POption1 : public ob::forms::Form {
    Q_OBJECT
public:
    explicit POption1(QWidget* parent = nullptr);

    ob::forms::ControlArray<QLabel> Label1{QStringLiteral("Label1")};
    ob::forms::ControlArray<QLineEdit> Text1{QStringLiteral("Text1")};       // 0 vertical, 1 horizontal
    QLabel* Label2 = nullptr;
    ob::forms::ControlArray<QPushButton> Command2{QStringLiteral("Command2")};  // 0 更新, 1 キャンセル
    QPushButton* Command1 = nullptr;   // Enter in a box: the numbers rounded, nothing saved

    // Saves both boxes into POption_Data and "POption.dat"; false when the
    // file could not be written (told; the old file and values stay).
    bool UpDate_RTN();
    void Command1_Click();
    void Command2_Click(int Index);

    // The text Enter leaves in a box: its number rounded to a whole number,
    // halves to the even neighbour; none for a text that is no number.
    static std::optional<QString> Rounded_Text(const QString& text);
    // False, told with the box's caption and the focus in it, when a box
    // holds no number.
    bool Offsets_Read();

    static void Register_Routines();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
