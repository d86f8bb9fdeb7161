/*
 * Builds a small fixed-size dialog with two message labels and two buttons, and runs the copy from
 * the first button's click. Copy_FLG ties the handlers together: while it is set, further clicks
 * are ignored and unloading is refused. The copy runs inside the click handler, which then reports
 * the end and unloads the dialog.
 */
#include "MyMSG1.h"

#include "DBTool2.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"

using namespace ob::forms;

MyMSG1::MyMSG1(QWidget* parent) : Form(QStringLiteral("MyMSG1"), parent)
{
    // Setting the parent again with Qt::Dialog makes this a window owned by the parent, not a
    // widget embedded in it.
    if (parent)
        setParent(parent, Qt::Dialog);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    SetCaption(QString());
    setFixedSize(twipsToPixels(5280), twipsToPixels(1395));

    Label1 = new QLabel(QStringLiteral("コピー新規"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 15.75, true));
    Label1->setAlignment(Qt::AlignCenter);
    placeTwips(Label1, 870, 240, 2655, 345);

    Label2 = new QLabel(QStringLiteral("処理を開始します"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 14.25, true));
    Label2->setAlignment(Qt::AlignCenter);
    placeTwips(Label2, 510, 750, 3255, 345);

    const QString captions[] = {QStringLiteral("Ｏ　Ｋ"), QStringLiteral("キャンセル")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(captions[i], this));
        // The first button spans 300 to 675 twips, leaving 105 above the second at 780.
        placeTwips(b, 3840, i == 0 ? 300 : 780, 1245, 375);
        connect(b, &QPushButton::clicked, this,
                [this, i] { guarded(Name(), QStringLiteral("Command1_Click"), [&] { Command1_Click(i); }); });
    }
    SetCancelButton(&Command1(1));
}

void MyMSG1::Form_Load()
{
    Copy_FLG = 0;
    centreOverOwner(this);
}

void MyMSG1::Command1_Click(int Index)
{
    // DoEvents below can deliver another click before the copy has ended.
    if (Copy_FLG != 0)
        return;
    if (Index != 0) {
        Unload();
        return;
    }
    {
        // The dialog cannot be closed while the copy runs, however it ends.
        ScopedFlag<int> copying(Copy_FLG);
        Label1->setText(QStringLiteral("コピー処理中"));
        Label2->setText(QStringLiteral("しばらくお待ち下さい"));
        Command1(0).setEnabled(false);
        Command1(1).setEnabled(false);
        // Lets the new texts and disabled buttons be painted before the copy occupies this thread.
        DoEvents();
        // A failure the copy does not report itself is shown here; the dialog
        // then ends as after any copy, and the list is shown again.
        guarded(Name(), QStringLiteral("Copy_Mitumori_RTN"), [] { DBTool2::Copy_Mitumori_RTN(); });
    }
    Label1->setText(QStringLiteral("処 理 終 了"));
    Label2->setText(QString());
    MsgBox(QStringLiteral("選択画面を再表示します。。"), Buttons::OK, QStringLiteral("終了"));
    // Copy_FLG was released with the block above; were it still set, Form_Unload would cancel
    // this.
    Unload();
}

void MyMSG1::Form_Unload(int& Cancel)
{
    if (Copy_FLG != 0)
        Cancel = 1;
}
