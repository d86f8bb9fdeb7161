/*
 * Builds the budget dialog's own frames and boxes and turns them into print options and at most
 * two report steps for the base class. The cost basis is not the dialog's own: it lives in
 * Declare1::Genka_Mode, and the cost boxes ask for a change when they disagree with it. Form_Load
 * sets the defaults, Before_Data settles the basis before the base class copies the table, and
 * Read_Options then adds the remaining choices to that copy.
 */
#include "Print03.h"

#include "Declare1.h"
#include "Print_Checks.h"
#include "ReportModules.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

using namespace ob::forms;

namespace {

const QString Breakdown = QStringLiteral("PULA4J1");
const QString Detail = QStringLiteral("PMLA4J1");
const QString Genka = QStringLiteral("原価");
const QString Shiire = QStringLiteral("仕入原価");

QCheckBox* Box(ControlArray<QCheckBox>& array, int index, const QString& caption, QWidget* frame, const QRect& twips)
{
    auto* box = array.Add(index, new QCheckBox(caption, frame));
    placeTwips(box, twips.x(), twips.y(), twips.width(), twips.height());
    return box;
}

// The call names no target basis, so both callers compare the boxes with Genka_Mode first and make
// it just on a mismatch.
void Change_Genka() { Routines::Call(Routine_Names::Jikkou1_Change_Genka); }

} // namespace

// Both modules are required even when one of them would do for the chosen print mode, as
// Chosen_Layout asks this first.
bool Print03::Modules_Available() { return Report_Modules::Have_All({Breakdown, Detail}); }

Print03::Print03(QWidget* parent) : Print_Dialog(QStringLiteral("Print03"), Declare1::Print03_Open_flg)
{
    if (parent)
        setParent(parent);
    SetCaption(QStringLiteral("実行予算書印刷"));
    setFixedSize(twipsToPixels(7125), twipsToPixels(3645));

    const QString titles[] = {QStringLiteral("印刷モード"), QStringLiteral("改ページ"), QStringLiteral("原価欄印刷項目選択"),
                              QStringLiteral("計算項目が\"0\"の時の印刷制限")};
    const QRect places[] = {{210, 240, 3540, 1140}, {210, 1500, 3540, 570}, {210, 2160, 3555, 615}, {4020, 240, 2895, 2535}};
    // The arrays count from 0 but the frames from 1, so titles[2] belongs to Frame(3), the cost
    // frame. The frames must exist before the boxes, which take them as parents.
    for (int i = 0; i < 4; ++i) {
        auto* f = Frame.Add(i + 1, new QGroupBox(titles[i], this));
        f->setObjectName(QStringLiteral("Frame%1").arg(i + 1));
        placeTwips(f, places[i].x(), places[i].y(), places[i].width(), places[i].height());
    }
    // Wider than the forms of the original where the captions need it at
    // the program's fonts, so that each shows whole.
    Box(Check1, 0, QStringLiteral("全件（内訳＋明細）印刷"), &Frame(1), {120, 264, 2535, 300});
    Box(Check1, 1, QStringLiteral("内訳印刷"), &Frame(1), {120, 648, 1185, 300});
    Box(Check1, 2, QStringLiteral("明細印刷"), &Frame(1), {1950, 630, 1155, 300});
    Box(Check2, 0, QStringLiteral("内訳項目"), &Frame(2), {120, 240, 1140, 255});
    Box(Check2, 1, QStringLiteral("小　計"), &Frame(2), {1650, 240, 1140, 255});
    Box(Check3, 0, QStringLiteral("原価を印刷"), &Frame(3), {120, 240, 1245, 315});
    Box(Check3, 1, QStringLiteral("仕入原価を印刷"), &Frame(3), {1620, 240, 1725, 315});
    Box(Check4, 0, QStringLiteral("数量が\"0\"の時、印刷しない"), &Frame(4), {150, 270, 2685, 315});
    Box(Check4, 1, QStringLiteral("原価が\"0\"の時、印刷しない"), &Frame(4), {180, 1050, 2655, 315});
    Box(Check4, 2, QStringLiteral("単価が\"0\"の時、印刷しない"), &Frame(4), {180, 1860, 2655, 315});
    const QString notes[] = {QStringLiteral("（数量・原価金額・利益率"), QStringLiteral("金額・利益）"),
                             QStringLiteral("（原価・原価金額・利益率"), QStringLiteral("利益）"),
                             QStringLiteral("（利益率・単価・金額・利益）")};
    const int noteTop[] = {600, 840, 1380, 1620, 2220};
    for (int i = 0; i < 5; ++i) {
        auto* l = Label1.Add(i, new QLabel(notes[i], &Frame(4)));
        l->setEnabled(false);   // the system's colour of disabled text
        placeTwips(l, 300, noteTop[i], 2550, 225);
    }
    // Check2 gets no such rule: both page break boxes may be ticked, and Read_Options decides
    // which one counts.
    Print_Checks::One_Or_None(Check1, Name());
    for (int i = 0; i < 2; ++i)
        connect(&Check3(i), &QCheckBox::toggled, this,
                guardedSlot(Name(), QStringLiteral("Check3_Click"), [this, i] { Check3_Click(i); }));

    Add_Buttons({QRect(585, 3030, 1524, 516), QRect(2610, 3030, 1524, 516), QRect(4620, 3030, 1524, 516)}, true);
    Add_Printer_Label({240, 2805, 3525, 225});
}

// Exactly one cost box is checked, and the table shows the basis it names.
void Print03::Check3_Click(int Index)
{
    const int other = 1 - Index;
    // Changing the other box runs this handler for it as well. That inner call finds this box
    // already opposite, so nothing more is signalled and the recursion stops there.
    Check3(other).setChecked(!Check3(Index).isChecked());
    // A reference, not a copy: after the inner call has run, the outer one compares with the basis
    // as it then stands, so a change already made is not asked for again.
    const QString& mode = Declare1::Genka_Mode;
    if ((Check3(0).isChecked() && mode == Shiire) || (Check3(1).isChecked() && mode == Genka))
        Change_Genka();
}

void Print03::Form_Load()
{
    using namespace Declare1;
    Print_Dialog::Form_Load();
    Check1(0).setChecked(true);
    Check1(1).setChecked(false);
    Check2(0).setChecked(false);
    Check2(1).setChecked(false);
    // Just this pair of option values offers the choice of basis. Ticking the purchase box here
    // fires Check3_Click, which may change the basis while the dialog is still loading.
    if (MOption_Data[7] == QLatin1String("0") && MOption_Data[8] == QLatin1String("1")) {
        Frame(3).show();
        Check3(1).setChecked(true);
    } else {
        Frame(3).hide();
    }
    for (int i = 0; i < 3; ++i)
        Check4(i).setChecked(true);
    std::vector<QWidget*> coloured{&Command1(0), &Command1(1), Command2};
    Frame.ForEach([&](int, QGroupBox& f) { coloured.push_back(&f); });
    for (auto* group : {&Check1, &Check2, &Check3, &Check4})
        group->ForEach([&](int, QCheckBox& b) { coloured.push_back(&b); });
    Label1.ForEach([&](int, QLabel& l) { coloured.push_back(&l); });
    Print_Checks::Apply_Back_Color(coloured);
}

void Print03::Enable_Options(bool on)
{
    Frame.ForEach([&](int, QGroupBox& f) { f.setEnabled(on); });
}

// The printed cost columns follow the cost boxes.
void Print03::Before_Data()
{
    // isHidden tells whether Form_Load hid the frame, whether or not the dialog itself is on
    // screen. With no choice offered, the basis is left as it is.
    if (Frame(3).isHidden())
        return;
    const QString& mode = Declare1::Genka_Mode;
    // An unticked first box stands for the purchase basis. This has to happen before Take_Data,
    // which copies both the table and Genka_Mode; a later change would miss the printout.
    if ((Check3(0).isChecked() && mode == Shiire) || (!Check3(0).isChecked() && mode == Genka))
        Change_Genka();
}

void Print03::Read_Options(Print_Run::Print_Data& d)
{
    d.Kaipage_flg = 0;
    if (Check2(0).isChecked())
        d.Kaipage_flg = 1;
    // Read last, so with both boxes ticked the subtotal break, 2, replaces the item break, 1.
    if (Check2(1).isChecked())
        d.Kaipage_flg = 2;
    // One character for each box, in the order quantity, cost, unit price: with quantity and unit
    // price ticked the result is "101". It is cleared first because the loop appends.
    d.Zero_flg3.clear();
    for (int i = 0; i < 3; ++i)
        d.Zero_flg3 += Check4(i).isChecked() ? u'1' : u'0';
}

std::optional<Print03::Layout> Print03::Chosen_Layout() const
{
    if (!Modules_Available())
        return std::nullopt;
    const QString failure = QStringLiteral("実行予算書　印刷でエラーが発生しました。");
    Layout chosen{QStringLiteral("11000"), {}};
    // The breakdown comes before the detail because the base class runs the steps in this order
    // with one page number variable. With no box ticked the layout has no steps, and the command
    // calls no report.
    switch (Print_Checks::First_Ticked(Check1)) {
    case 0:
        chosen.steps = {{Breakdown, failure}, {Detail, failure}};
        break;
    case 1:
        chosen.steps = {{Breakdown, failure}};
        break;
    case 2:
        chosen.steps = {{Detail, failure}};
        break;
    default:
        break;
    }
    return chosen;
}
