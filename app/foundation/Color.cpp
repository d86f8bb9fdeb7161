/*
 * Lets a choice in the list change only the preview, and carries it to the open windows and the
 * option file when a button asks for it. Sele_Color_No links the steps: Form_Load takes it from
 * the stored setting, Combo1_Click replaces it, and applyChosen and UpDate_RTN read it. Cancelling
 * just closes the dialog, so a theme applied earlier with the third button stays in force.
 */
#include "Color.h"

#include "Declare1.h"
#include "Modu1Color.h"
#include "SaveFailure.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QPixmap>

using ob::forms::placeTwips;

namespace {
const QString Item_Standard = QStringLiteral("Windows標準");

// COption_File is filled by Load_Option_RTN; while it is still empty, the path is put together
// from the data folder and the file name.
QString COption_Path()
{
    return Declare1::COption_File.isEmpty() ? Declare1::Data_Path + Declare1::COption_Name : Declare1::COption_File;
}
} // namespace

Color::Color(QWidget* parent) : Form(QStringLiteral("Color"), parent)
{
    SetCaption(QStringLiteral("画面イメージの変更"));
    setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    Combo1->setEditable(true);
    Combo1->addItems({"1", "2", "3", Item_Standard});
    placeTwips(Combo1, 180, 120, 2955, 300);

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(Picture1, 180, 510, 3495, 2595);

    const QString captions[] = {QStringLiteral("Ｏ　Ｋ"), QStringLiteral("キャンセル"), QStringLiteral("適　用")};
    const int tops[] = {150, 810, 1500};
    for (int i = 0; i < 3; ++i) {
        auto* b = Command1.Add(i, new QPushButton(captions[i], this));
        placeTwips(b, 3900, tops[i], 1245, 525);
        // i is captured by value because the click comes after the loop has ended.
        connect(b, &QPushButton::clicked, this, [this, i] {
            ob::forms::guarded(Name(), QStringLiteral("Command1_Click"), [&] { Command1_Click(i); });
        });
    }
    SetCancelButton(&Command1(1));
    connect(Combo1, &QComboBox::activated, this,
            [this](int) { ob::forms::guarded(Name(), QStringLiteral("Combo1_Click"), [this] { Combo1_Click(); }); });

    resize(ob::forms::twipsToPixels(5460), ob::forms::twipsToPixels(3195));
    move(ob::forms::twipsToPixels(2760), ob::forms::twipsToPixels(3750));
    SetBorderStyle(BorderStyle::FixedDialog);
}

void Color::showPreview(int no)
{
    const QString path = ob::rt::resolvePath(Declare1::Data_Path + QString::number(no) + ".bmp");
    QPixmap p(path);
    // A missing picture leaves the preview empty.
    Picture1->setPixmap(p);
}

void Color::Form_Load()
{
    Sele_Color_No = 0;
    Picture1->clear();
    Combo1->setCurrentIndex(-1);
    // Must follow setCurrentIndex(-1), which empties the edit field. Neither call emits activated,
    // so Combo1_Click does not run while the form loads.
    Combo1->setEditText(QStringLiteral("イメージの選択"));
    const QString& no = Declare1::Color_No;
    if (no == u"1" || no == u"2" || no == u"3" || no == u"4") {
        Sele_Color_No = no.toInt();
        showPreview(Sele_Color_No);
    }
}

// Goes by the trimmed text, not by the position in the list: "2" gives theme 2, the Windows
// standard entry gives 4. Any other text leaves the earlier choice and its preview as they were.
void Color::Combo1_Click()
{
    const QString t = ob::rt::Trim(Combo1->currentText());
    int no = 0;
    if (t == u"1" || t == u"2" || t == u"3")
        no = t.toInt();
    else if (t == Item_Standard)
        no = 4;
    if (no == 0)
        return;
    Sele_Color_No = no;
    showPreview(no);
}

void Color::applyChosen()
{
    switch (Sele_Color_No) {
    case 1: Modu1::Color_Theme1_RTN(QString()); break;
    case 2: Modu1::Color_Theme2_RTN(QString()); break;
    case 3: Modu1::Color_Theme3_RTN(QString()); break;
    case 4: Modu1::Color_Theme4_RTN(QString()); break;
    default: break;
    }
}

void Color::Command1_Click(int Index)
{
    switch (Index) {
    case 0:
        // The theme is applied before it is stored, so after a failed save the open windows
        // already show it while Declare1::Color_No still holds the earlier number.
        applyChosen();
        if (UpDate_RTN())   // else the dialog stays, with the choice shown
            Unload();
        break;
    case 1:
        Unload();
        break;
    case 2:
        applyChosen();
        UpDate_RTN();
        break;
    default:
        break;
    }
}

bool Color::UpDate_RTN()
{
    const QString value = QString::number(Sele_Color_No);
    if (!Save_Failure::Stored_Or_Told(
            Save_Failure::Of_Option_File(QStringLiteral("画面イメージの設定を保存できませんでした。"), COption_Path(), {value})))
        return false;
    Declare1::Color_No = value;
    return true;
}
