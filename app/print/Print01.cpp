/*
 * Offers the cover layouts and the options printed on them. One static table ties each list text
 * to a report module and a colour, and the combo box text is looked up in it wherever a layout is
 * needed. That lookup decides whether the run buttons are enabled, which colour goes into the
 * print data and which module becomes the print step. Running the print is left to the
 * Print_Dialog base.
 */
#include "Print01.h"

#include "Declare1.h"
#include "Print_Checks.h"
#include "ReportModules.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

#include <QStandardItemModel>

using namespace ob::forms;

namespace {

const QString Failure = QStringLiteral("表紙　印刷でエラーが発生しました。");
const QString Blue = QStringLiteral("青");
const QString Black = QStringLiteral("黒");

// The box is a child of its frame, so the position is relative to that frame.
QCheckBox* Box(ControlArray<QCheckBox>& array, int index, const QString& caption, QWidget* frame, const QRect& twips)
{
    auto* box = array.Add(index, new QCheckBox(caption, frame));
    placeTwips(box, twips.x(), twips.y(), twips.width(), twips.height());
    return box;
}

} // namespace

const std::vector<Print01::Layout_Entry>& Print01::Layouts()
{
    // Each module appears twice, once per colour. The text is the lookup key and must stay unique,
    // and the order gives the combo box rows that Form_Load enables or disables by index.
    static const std::vector<Layout_Entry> layouts{
        {QStringLiteral("Ａ４横　青"), QStringLiteral("PA4Hyoushi1"), Blue},
        {QStringLiteral("Ａ４横　黒"), QStringLiteral("PA4Hyoushi1"), Black},
        {QStringLiteral("Ａ４横　汎用　青"), QStringLiteral("PA4Hyoushi2"), Blue},
        {QStringLiteral("Ａ４横　汎用　黒"), QStringLiteral("PA4Hyoushi2"), Black},
        {QStringLiteral("Ｂ５横　青"), QStringLiteral("PB5Hyoushi1"), Blue},
        {QStringLiteral("Ｂ５横　黒"), QStringLiteral("PB5Hyoushi1"), Black},
        {QStringLiteral("Ｂ５横　汎用　青"), QStringLiteral("PB5Hyoushi2"), Blue},
        {QStringLiteral("Ｂ５横　汎用　黒"), QStringLiteral("PB5Hyoushi2"), Black},
    };
    return layouts;
}

bool Print01::Layout_Available(const Layout_Entry& layout) { return Report_Modules::Has(layout.module); }

bool Print01::Any_Layout_Available()
{
    // One available module is enough; the chooser uses this answer to enable its cover button.
    for (const Layout_Entry& l : Layouts())
        if (Layout_Available(l))
            return true;
    return false;
}

Print01::Print01(QWidget* parent) : Print_Dialog(QStringLiteral("Print01"), Declare1::Print01_Open_flg)
{
    if (parent)
        setParent(parent);
    SetCaption(QStringLiteral("表紙印刷"));
    setFixedSize(twipsToPixels(6795), twipsToPixels(2895));

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // An editable box can show a prompt that is not a list entry, and NoInsert keeps typed text
    // from being added to the list.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    for (const Layout_Entry& l : Layouts())
        Combo1->addItem(l.text);
    Combo1->setEditText(QStringLiteral("書式選択"));
    placeTwips(Combo1, 570, 210, 3555, 300);
    // Fires for typed text as well as for a picked row, so the run buttons follow each keystroke.
    connect(Combo1, &QComboBox::currentTextChanged, this,
            guardedSlot(Name(), QStringLiteral("Combo1_Change"), [this] { Settle_Run_Buttons(); }));

    const QString titles[] = {QStringLiteral("会社名敬称"), QStringLiteral("顧客名敬称"), QStringLiteral("消費税")};
    const QRect places[] = {{660, 810, 1185, 1005}, {2220, 810, 2415, 1005}, {5010, 810, 1185, 1005}};
    for (int i = 0; i < 3; ++i) {
        // Frames are numbered from 1 while the loop counts from 0, hence Frame(1) to Frame(3)
        // below.
        auto* f = Frame.Add(i + 1, new QGroupBox(titles[i], this));
        f->setObjectName(QStringLiteral("Frame%1").arg(i + 1));
        placeTwips(f, places[i].x(), places[i].y(), places[i].width(), places[i].height());
    }
    Box(Check1, 0, QStringLiteral("御　中"), &Frame(1), {270, 300, 855, 255});
    Box(Check1, 1, QStringLiteral("な　し"), &Frame(1), {270, 630, 795, 255});
    Box(Check2, 0, QStringLiteral("御　中"), &Frame(2), {150, 330, 1005, 225});
    Box(Check2, 1, QStringLiteral("殿"), &Frame(2), {150, 660, 1065, 225});
    Box(Check2, 2, QStringLiteral("様"), &Frame(2), {1410, 330, 795, 225});
    Box(Check2, 3, QStringLiteral("な　し"), &Frame(2), {1410, 660, 825, 225});
    Box(Check3, 0, QStringLiteral("含　む"), &Frame(3), {90, 240, 855, 345});
    Box(Check3, 1, QStringLiteral("含まない"), &Frame(3), {90, 600, 1035, 345});
    Print_Checks::Opposite_Pair(Check1, 0, 1, Name());
    Print_Checks::One_Or_None(Check2, Name());
    Print_Checks::One_Or_None(Check3, Name());

    Add_Buttons({QRect(615, 2160, 1524, 516), QRect(2640, 2160, 1524, 516), QRect(4650, 2160, 1524, 516)}, true);
    Add_Printer_Label({4260, 240, 2400, 270});
}

void Print01::Form_Load()
{
    Print_Dialog::Form_Load();
    // The defaults are the first company and the first customer form of address. The tax boxes are
    // not set here.
    Check1(0).setChecked(true);
    Check2(0).setChecked(true);
    // A layout whose module is missing stays in the list, disabled.
    if (auto* model = qobject_cast<QStandardItemModel*>(Combo1->model()))
        for (int i = 0; i < int(Layouts().size()); ++i)
            if (QStandardItem* item = model->item(i))
                item->setEnabled(Layout_Available(Layouts()[size_t(i)]));
    // The default must match a table text exactly. The buttons are settled explicitly afterwards
    // because no change signal comes when the box already held this text, although the modules may
    // allow something else.
    Combo1->setEditText(QStringLiteral("Ａ４横　黒"));
    Settle_Run_Buttons();
    std::vector<QWidget*> coloured{&Command1(0), &Command1(1), Command2};
    Frame.ForEach([&](int, QGroupBox& f) { coloured.push_back(&f); });
    for (auto* group : {&Check1, &Check2, &Check3})
        group->ForEach([&](int, QCheckBox& b) { coloured.push_back(&b); });
    Print_Checks::Apply_Back_Color(coloured);
}

const Print01::Layout_Entry* Print01::Chosen_Entry() const
{
    // Only an exact match counts. The pointer refers to the static table and therefore stays valid
    // after the call.
    for (const Layout_Entry& l : Layouts())
        if (l.text == Combo1->currentText())
            return &l;
    return nullptr;
}

// A listed layout whose module is missing cannot run; any other text runs
// (and, matching no layout, prints nothing).
void Print01::Settle_Run_Buttons()
{
    const Layout_Entry* l = Chosen_Entry();
    // No match gives a null entry, which must be tested before the module is looked up.
    const bool allowed = !l || Layout_Available(*l);
    Command1(0).setEnabled(allowed);
    Command1(1).setEnabled(allowed);
}

void Print01::Enable_Options(bool on)
{
    Frame.ForEach([&](int, QGroupBox& f) { f.setEnabled(on); });
    Combo1->setEnabled(on);
}

void Print01::Read_Options(Print_Run::Print_Data& d)
{
    d.Kaisha_Keishou = Check1(0).isChecked() ? 1 : 0;
    d.Kokyaku_Keishou = 0;
    // Maps the box position to the stored code: box 2 gives 3, while box 3 gives 0, the same as no
    // box ticked. If several were ticked, the last would win.
    const int codes[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
        if (Check2(i).isChecked())
            d.Kokyaku_Keishou = codes[i];
    // Only the first tax box sets the flag, so ticking the second box and ticking neither both
    // give 0.
    d.Zei_flg = Check3(0).isChecked() ? 1 : 0;
    const Layout_Entry* l = Chosen_Entry();
    // Text outside the table leaves the colour empty.
    d.Waku_Color = l ? l->colour : QString();
}

// The cover's layer mask goes with its preview, so that printing from the
// preview prints the cover's form whatever the last estimate layout was.
// A text that matches no layout runs the command without a module.
std::optional<Print01::Layout> Print01::Chosen_Layout() const
{
    Layout chosen{QStringLiteral("11000"), {}};
    if (const Layout_Entry* l = Chosen_Entry()) {
        // An empty optional means that the chosen layout cannot run, which is different from a
        // layout with no steps. The test repeats the rule of Settle_Run_Buttons, so the answer
        // does not depend on the buttons' state.
        if (!Layout_Available(*l))
            return std::nullopt;
        // The failure text travels with the step, next to the module it belongs to.
        chosen.steps.push_back({l->module, Failure});
    }
    return chosen;
}
