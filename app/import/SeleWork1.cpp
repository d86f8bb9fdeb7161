/*
 * Asks which kind of exchange file to import and leaves the answer in the global Read_Kind.
 * Form_Load resets the answer, the confirming button sets it, and both buttons close the form.
 */
#include "SeleWork1.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace ob::forms;

SeleWork1::SeleWork1(QWidget* parent) : Form(QStringLiteral("SeleWork1"), parent)
{
    SetCaption(QStringLiteral("ファイル選択"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(4530), twipsToPixels(1965));
    auto* frame = new QGroupBox(QStringLiteral("ORBELホーム　ファイル読み込み"), this);
    placeTwips(frame, 120, 90, 2895, 1335);
    const char16_t* captions[] = {u"構造データ", u"建具データ", u"部屋面積データ"};
    // The options stand 330 twips apart, at 300, 630 and 960 within the frame; their index must
    // match the kinds table in Command1_Click.
    for (int i = 0; i < 3; ++i)
        placeTwips(Option1.Add(i, new QRadioButton(QString::fromUtf16(captions[i]), frame)), 240, 300 + i * 330, 2500, 270);
    const char16_t* buttons[] = {u"確　定", u"閉じる"};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(QString::fromUtf16(buttons[i]), this));
        placeTwips(b, 3180, 180 + i * 600, 1215, 435);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));
}

void SeleWork1::Form_Load()
{
    // Read_Kind keeps its value between imports, so it is cleared here; otherwise closing without
    // a choice would repeat the previous one.
    Option1(0).setChecked(true);
    Declare1::Read_Kind = 0;
}

void SeleWork1::Command1_Click(int Index)
{
    if (Index == 0) {
        // Turns the option's position into the kind number: the third option, i = 2, gives 13.
        const int kinds[] = {1, 12, 13};
        for (int i = 0; i < 3; ++i)
            if (Option1(i).isChecked())
                Declare1::Read_Kind = kinds[i];
    }
    Unload();
}

void SeleWork1::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::SeleWork1_ShowModal, [](const QVariantList&) {
        // The form lives only for this call, so its result outlasts it only in Read_Kind.
        SeleWork1 dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
}
