#include "Sort_Key.h"

#include "Declare1.h"
#include "GridCommands.h"
#include "MDIForm1.h"
#include "Modu1.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "SortKeyTable.h"

#include "forms/EventGuard.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

using namespace ob::forms;

Sort_Key::Sort_Key(QWidget* parent) : Form(QStringLiteral("Sort_Key"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(6960), twipsToPixels(2640));
    auto* frame = new QGroupBox(QStringLiteral("ソート Key の 選択"), this);
    placeTwips(frame, 150, 90, 6615, 1905);
    const QFont font = makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75);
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
        box->setInsertPolicy(QComboBox::NoInsert);
        placeTwips(box, i < 3 ? 1230 : 4380, 360 + (i % 3) * 450, 1875, 300);
    }
    static constexpr const char16_t* buttons[] = {u"昇　順", u"降　順", u"キャンセル"};
    static constexpr int lefts[] = {1530, 2820, 4080};
    for (int i = 0; i < 3; ++i) {
        auto* b = Command1.Add(i, new QPushButton(QString::fromUtf16(buttons[i]), this));
        placeTwips(b, lefts[i], 2160, 1125, 405);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
}

void Sort_Key::Form_Load()
{
    if (MDIForm1* main = MDIForm1::instance()) {
        const QRect m = main->frameGeometry();
        const double left = std::round(pixelsToTwips(m.width()) / 2 - pixelsToTwips(frameGeometry().width()) / 2);
        const double top = std::round(pixelsToTwips(m.height()) / 2 - pixelsToTwips(frameGeometry().height()) / 2);
        if (left > 0 && top > 0)
            move(twipsToPixels(left), twipsToPixels(top));
    }
    Set_Key_List_RTN();
}

void Sort_Key::Set_Key_List_RTN()
{
    using namespace Declare1;
    for (int i = 0; i < 6; ++i)
        Combo1(i).clear();
    for (int i = 1; i < 6; ++i)
        Combo1(i).addItem(Sort_Keys::No_Key);
    const QString layout = Sort_Keys::List_Layout(Active_Form, Sekisan_Mode, Work_Mode, Mast_Mode);
    for (const Sort_Keys::Entry& e : Sort_Keys::Entries(layout))
        for (int i = 0; i < 6; ++i)
            Combo1(i).addItem(e.name);
    for (int i = 0; i < 6; ++i) {
        Combo1(i).setCurrentIndex(-1);
        Combo1(i).setEditText(QString());
    }
}

void Sort_Key::Command1_Click(int Index)
{
    if (Index == 0)
        Sort_Asc_RTN();
    else if (Index == 1)
        Sort_Desc_RTN();
    DoEvents();
    Unload();
}

void Sort_Key::Sort_RTN(const QString& Shori_flg)
{
    using namespace Declare1;
    const QString layout = Sort_Keys::Copy_Layout(Active_Form, Sekisan_Mode, Work_Mode, Mast_Mode);
    if (layout.isEmpty())
        return;
    if (Combo1(0).currentText().trimmed().isEmpty())
        return;
    // The target is the active window of that name.
    QWidget* window = Modu1::Get_ActiveForm();
    if (!window || window->objectName() != Active_Form)
        return;
    GridWindow::Commands* target = GridWindow::Commands_Of(window);
    auto* grid = window->findChild<ob::grid::FlexGrid*>(QStringLiteral("vsFlexGrid1"));
    if (!target || !grid)
        return;
    target->Array();
    const int Last_Row = target->Search_Last_Row();
    QStringList texts;
    for (int i = 0; i < 6; ++i)
        texts << Combo1(i).currentText();
    Sort_Keys::Cells cells{[grid](int r, int c) { return grid->TextMatrix(r, c); },
                           [grid](int r, int c) { return grid->ValueMatrix(r, c); },
                           [grid](int r, int c, const QString& t) { grid->SetTextMatrix(r, c, t); }};
    const int Count = Sort_Keys::Copy(layout, texts, Last_Row, cells);
    if (Count <= 0)
        return;
    target->Sort_RTN(Shori_flg, Count);
}

void Sort_Key::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::Sort_Key_ShowModal, [](const QVariantList&) {
        Sort_Key dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
}
