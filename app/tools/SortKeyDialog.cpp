/*
 * Lays out a frame with six labelled key boxes and three buttons, and turns a button press into a
 * sort in one of two directions. The constructor only builds controls; the lists are filled later,
 * from Form_Load, because the virtual Set_Key_List_RTN would not reach the derived class during
 * construction. A press goes through Command1_Click to the derived Sort_RTN, which can still read
 * the boxes with Box_Texts(), and the dialog closes afterwards.
 */
#include "SortKeyDialog.h"

#include "MainWindowServices.h"
#include "SortKeyTable.h"

#include "forms/EventGuard.h"
#include "forms/Runtime.h"
#include "forms/Units.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

using namespace ob::forms;

Sort_Key_Dialog::Sort_Key_Dialog(const QString& name, const Geometry& place, QWidget* parent) : Form(name, parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(place.width), twipsToPixels(2640));
    auto* frame = new QGroupBox(QStringLiteral("ソート Key の 選択"), this);
    placeTwips(frame, place.frameLeft, place.frameTop, 6615, 1905);
    const QFont font = makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75);
    // The last three captions run backwards because labels 3 to 5 are placed from the bottom up:
    // label 5 is at the top right, reads "第４ Key" and stands beside Combo1(3).
    static constexpr const char16_t* captions[] = {u"第１ Key", u"第２ Key", u"第３ Key",
                                                   u"第６ Key", u"第５ Key", u"第４ Key"};
    for (int i = 0; i < 6; ++i) {
        auto* label = Label1.Add(i, new QLabel(QString::fromUtf16(captions[i]), frame));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        // Labels 0 to 2 on the left from the top, 5 to 3 on the right from the top.
        const bool right = i >= 3;
        placeTwips(label, right ? 3360 : 210, 390 + (right ? 5 - i : i) * 450, 1065, 285);
    }
    for (int i = 0; i < 6; ++i) {
        auto* box = Combo1.Add(i, new QComboBox(frame));
        box->setEditable(true);
        // An editable combo box would otherwise add typed text to its own list when Enter is
        // pressed.
        box->setInsertPolicy(QComboBox::NoInsert);
        // Unlike the labels, the right-hand boxes count downwards: box 4 lies at 360 + 1 × 450 =
        // 810, level with label 4 at 390 + (5 − 4) × 450 = 840.
        placeTwips(box, i < 3 ? 1230 : 4380, 360 + (i % 3) * 450, 1875, 300);
    }
    static constexpr const char16_t* buttons[] = {u"昇　順", u"降　順", u"キャンセル"};
    for (int i = 0; i < 3; ++i) {
        auto* b = Command1.Add(i, new QPushButton(QString::fromUtf16(buttons[i]), this));
        placeTwips(b, place.buttonLefts[size_t(i)], 2160, 1125, 405);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(2));
}

void Sort_Key_Dialog::Form_Load()
{
    if (const auto main = Main_Window::Current().Window_Place()) {
        const QSize m = main->frame;
        // Half the main window less half the dialog: widths of 12000 and 7000 twips give 6000 −
        // 3500 = 2500. If either result is not above 0, the dialog is not moved.
        const double left = std::round(pixelsToTwips(m.width()) / 2 - pixelsToTwips(frameGeometry().width()) / 2);
        const double top = std::round(pixelsToTwips(m.height()) / 2 - pixelsToTwips(frameGeometry().height()) / 2);
        if (left > 0 && top > 0)
            move(twipsToPixels(left), twipsToPixels(top));
    }
    Set_Key_List_RTN();
}

void Sort_Key_Dialog::Fill_Key_Lists(const QStringList& entries)
{
    for (int i = 0; i < 6; ++i)
        Combo1(i).clear();
    for (int i = 1; i < 6; ++i)
        Combo1(i).addItem(Sort_Keys::No_Key);
    for (int i = 0; i < 6; ++i) {
        Combo1(i).addItems(entries);
        // Qt makes the first item current when an empty box is filled, so the choice and the text
        // are reset after the entries are in.
        Combo1(i).setCurrentIndex(-1);
        Combo1(i).setEditText(QString());
    }
}

QStringList Sort_Key_Dialog::Box_Texts() const
{
    QStringList texts;
    for (int i = 0; i < 6; ++i)
        texts << Combo1(i).currentText();
    return texts;
}

void Sort_Key_Dialog::Command1_Click(int Index)
{
    if (Index == 0)
        Sort_Asc_RTN();
    else if (Index == 1)
        Sort_Desc_RTN();
    // Index 2 comes here without having sorted.
    DoEvents();
    Unload();
}
