/*
 * Offers the estimate's paper layouts and turns the chosen one into report steps for the print
 * command of the base class. One static table ties each list text to a breakdown module, a detail
 * module and a mask, and the current text of the combo box is the key into it. The constructor
 * builds the controls, Form_Load sets the defaults and greys what cannot print, and a change of
 * layout or print mode settles the run buttons again. During a command the base class calls
 * Read_Options and Chosen_Layout, which read the controls afresh.
 */
#include "Print02.h"

#include "Declare1.h"
#include "ReportModules.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

#include <QStandardItemModel>

using namespace ob::forms;

namespace {

const QString Failure = QStringLiteral("見積書　印刷でエラーが発生しました。");
const QString Hisago = QStringLiteral("ヒサゴ　３８３　連帳");

// Whether every module the print mode calls is part of the program.
bool Registered(const Print_Dialogs::Print_Dialog::Layout& layout)
{
    // An empty step list passes, so the run buttons stay enabled while no print mode is ticked.
    for (const Print_Dialogs::Print_Dialog::Step& step : layout.steps)
        if (!Report_Modules::Has(step.module))
            return false;
    return true;
}

} // namespace

const std::vector<Print02::Layout_Entry>& Print02::Layouts()
{
    // The texts are compared character by character, full-width spaces included, in First_Layout,
    // Read_Options and Chosen_Layout, so a changed text must be changed there too. A blue and a
    // black row name the same modules; what sets them apart is Waku_Color, set in Read_Options.
    static const std::vector<Layout_Entry> layouts{
        {QStringLiteral("Ａ４　ヨコ　青枠"), QStringLiteral("PUA4Yoko1"), QStringLiteral("PMA4Yoko1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　ヨコ　黒枠"), QStringLiteral("PUA4Yoko1"), QStringLiteral("PMA4Yoko1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　タテ"), QStringLiteral("PUA4Tate1"), QStringLiteral("PMA4Tate1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　タテ　見出し付き"), QStringLiteral("PUA4MTate1"), QStringLiteral("PMA4MTate1"), QStringLiteral("11000")},
        {QStringLiteral("Ａ４　タテ　見出し付き（汎用）"), QStringLiteral("PUA4MTate2"), QStringLiteral("PMA4MTate2"), QStringLiteral("11000")},
        {QStringLiteral("Ｂ５　ヨコ　青枠"), QStringLiteral("PUB5Yoko1"), QStringLiteral("PMB5Yoko1"), QStringLiteral("11000")},
        {QStringLiteral("Ｂ５　ヨコ　黒枠"), QStringLiteral("PUB5Yoko1"), QStringLiteral("PMB5Yoko1"), QStringLiteral("11000")},
        {Hisago, QStringLiteral("PUHisago383"), QStringLiteral("PMHisago383"), QStringLiteral("01000")},
    };
    return layouts;
}

// A layout prints once its detail module is part of the program; without
// its breakdown module it prints the detail alone.
bool Print02::Layout_Available(const Layout_Entry& layout)
{
    return Report_Modules::Has(layout.detail);
}

bool Print02::Any_Layout_Available()
{
    for (const Layout_Entry& l : Layouts())
        if (Layout_Available(l))
            return true;
    return false;
}

Print02::Print02(QWidget* parent) : Estimate_Options_Dialog(QStringLiteral("Print02"), Declare1::Print02_Open_flg)
{
    if (parent)
        setParent(parent);
    SetCaption(QStringLiteral("見積書印刷"));
    setFixedSize(twipsToPixels(7095), twipsToPixels(4620));

    QStringList texts;
    for (const Layout_Entry& l : Layouts())
        texts.push_back(l.text);
    Add_Layout_List(texts);
    // Connected after the list is filled: the first entry added changes the current text, and the
    // slot would then reach for Check1 boxes that Add_Options has yet to create.
    connect(Combo1, &QComboBox::currentTextChanged, this,
            guardedSlot(Name(), QStringLiteral("Combo1_Change"), [this] { Settle_Run_Buttons(); }));

    Add_Options(false);
    // The print mode decides which modules a run needs, so a toggle can allow or forbid the run
    // just as a new layout can.
    for (int i = 0; i < 3; ++i)
        connect(&Check1(i), &QCheckBox::toggled, this,
                guardedSlot(Name(), QStringLiteral("Check1_Click"), [this] { Settle_Run_Buttons(); }));

    Add_Buttons({QRect(3900, 3720, 975, 555), QRect(4950, 3720, 975, 555), QRect(6000, 3720, 975, 555)}, false);
    Add_Printer_Label({240, 3840, 3495, 300});
}

void Print02::Form_Load()
{
    Print_Dialog::Form_Load();
    Set_Option_Defaults();
    // A layout whose modules are missing stays in the list, disabled.
    if (auto* model = qobject_cast<QStandardItemModel*>(Combo1->model()))
        for (int i = 0; i < int(Layouts().size()); ++i)
            if (QStandardItem* item = model->item(i))
                item->setEnabled(Layout_Available(Layouts()[size_t(i)]));
    // setEditText changes the text but leaves the list's current index alone, which is why this
    // class goes by currentText. It signals nothing when the text is already the same, hence the
    // direct call after it.
    Combo1->setEditText(First_Layout());
    Settle_Run_Buttons();
    Colour_Controls();
}

// "Ａ４　ヨコ　黒枠" when it can print, else the first layout of the list that
// can: the dialog never opens on a layout whose buttons are grey.
QString Print02::First_Layout()
{
    const QString preferred = QStringLiteral("Ａ４　ヨコ　黒枠");
    for (const Layout_Entry& l : Layouts())
        if (l.text == preferred && Layout_Available(l))
            return preferred;
    for (const Layout_Entry& l : Layouts())
        if (Layout_Available(l))
            return l.text;
    // With no layout available the preferred text is returned all the same; Settle_Run_Buttons
    // then greys the buttons.
    return preferred;
}

// A layout that is listed but not available cannot run; any other text runs
// (and, matching no layout, prints nothing).
void Print02::Settle_Run_Buttons()
{
    bool allowed = true;
    bool breakdown = true, detail = true;
    for (const Layout_Entry& l : Layouts())
        if (l.text == Combo1->currentText()) {
            breakdown = Report_Modules::Has(l.breakdown);
            detail = Report_Modules::Has(l.detail);
            // Example: with the detail module present and the breakdown module absent, 全件 yields
            // two steps and the buttons go grey; with 明細印刷 alone ticked the detail step is the one
            // left and they are enabled.
            allowed = Registered(Layout_Of(l.mask, {l.breakdown, {}}, {l.detail, {}}));
        }
    // The print modes that need a missing module cannot be chosen.
    Check1(0).setEnabled(breakdown && detail);
    Check1(1).setEnabled(breakdown);
    Check1(2).setEnabled(detail);
    Command1(0).setEnabled(allowed);
    Command1(1).setEnabled(allowed);
}

QString Print02::Doc_Name() const { return Combo1->currentText(); }

void Print02::Enable_Options(bool on)
{
    // Disabling a frame disables the boxes in it but keeps their own state, so a print mode that
    // Settle_Run_Buttons turned off is still off when the frame comes back.
    Frame.ForEach([&](int, QGroupBox& f) { f.setEnabled(on); });
    Combo1->setEnabled(on);
}

void Print02::Read_Options(Print_Run::Print_Data& d)
{
    Read_Common_Options(d);
    const QString text = Combo1->currentText();
    // Any text other than the two blue ones, typed text included, counts as black.
    d.Waku_Color = text == QStringLiteral("Ａ４　ヨコ　青枠") || text == QStringLiteral("Ｂ５　ヨコ　青枠")
                       ? QStringLiteral("青")
                       : QStringLiteral("黒");
}

std::optional<Print02::Layout> Print02::Chosen_Layout() const
{
    const QString text = Combo1->currentText();
    for (const Layout_Entry& l : Layouts()) {
        if (l.text != text)
            continue;
        if (!Layout_Available(l))
            return std::nullopt;
        // This layout reports a failed breakdown and a failed detail with different texts; the
        // others share one text for both.
        const bool hisago = l.text == Hisago;
        const Step breakdown{l.breakdown, hisago ? QStringLiteral("内訳書印刷　でエラーが発生しました。") : Failure};
        const Step detail{l.detail, hisago ? QStringLiteral("見積書印刷　でエラーが発生しました。") : Failure};
        Layout chosen = Layout_Of(l.mask, breakdown, detail);
        // The same test that greys the buttons. With no layout returned, the command calls no
        // report and uses the mask "00000".
        if (!Registered(chosen))
            return std::nullopt;
        return chosen;
    }
    return std::nullopt;
}
