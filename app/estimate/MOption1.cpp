/*
 * Edits the option values in MOption_Data through groups of linked check boxes. The constructor
 * builds the boxes and ties their toggles to groupRule(), which keeps each group consistent.
 * Form_Load() then ticks them from the option file, so the same rules run during loading and the
 * order of the ticks matters. The rate box is checked by Teiritu_Check_RTN() on leaving it, on
 * certain keys and before a save. The update button writes the boxes back to the values and the
 * file; the other button only closes the dialog.
 */
#include "MOption1.h"

#include "NumberInput.h"

#include "Declare1.h"
#include "SaveFailure.h"

#include "forms/EventGuard.h"
#include "forms/Controls.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "ime/Ime.h"
#include "runtime/errors.h"
#include "runtime/text.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ob::forms;
using Declare1::MOption_Data;

namespace {

const QString Title = QStringLiteral("注　意");

// The parent owns the box, and the position counts in twips from that parent's corner: Frame5 is
// placed inside Frame3, not inside the dialog.
QGroupBox* frame(QWidget* parent, const QString& caption, double l, double t, double w, double h)
{
    auto* f = new QGroupBox(caption, parent);
    placeTwips(f, l, t, w, h);
    return f;
}

// The number form of the option values: the general number text, a blank in
// front of a number that is not negative.
QString numberForm(double v) { return ob::rt::Str(v); }

} // namespace

MOption1::MOption1(QWidget* parent) : Form(QStringLiteral("MOption1"), parent)
{
    SetCaption(QStringLiteral("明細入力オプション設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(10155), twipsToPixels(5205));

    // The index given here is more than a position: in groups 0, 2, 4 and 5 it is the number
    // stored as the option value, so reordering captions changes the meaning of saved files. The
    // width follows the caption, for example 4 characters give 4 * 200 + 400 = 1200 twips.
    auto box = [](ControlArray<QCheckBox>& a, int i, QWidget* parent, const QString& caption, double l, double t) {
        auto* c = a.Add(i, new QCheckBox(caption, parent));
        placeTwips(c, l, t, caption.size() * 200 + 400, 255);
        return c;
    };

    Frame6 = frame(this, QStringLiteral("入力項目の設定（新規入力時のみ設定可）"), 240, 210, 6585, 1425);
    box(Check6, 0, Frame6, QStringLiteral("原価ベース(原価・単価・利益)"), 360, 270);
    box(Check6, 1, Frame6, QStringLiteral("定価ベース(定価・単価・値引)"), 3330, 270);
    auto* line = new QFrame(Frame6);
    line->setFrameShape(QFrame::HLine);
    placeTwips(line, 390, 690, 5970, 30);
    box(Check7, 0, Frame6, QStringLiteral("仕入原価項目を使用"), 1980, 750);
    box(Check7, 1, Frame6, QStringLiteral("自動入力：原価＝仕入原価"), 1980, 1020);

    Frame3 = frame(this, QStringLiteral("売単価　丸め処理（仕入原価項目使用時のみ有効）"), 270, 1830, 6555, 2505);
    box(Check3, 0, Frame3, QStringLiteral("自動入力：単価（自動計算）＝売単価"), 390, 270);
    box(Check3, 1, Frame3, QStringLiteral("手動入力"), 3870, 270);
    Frame5 = frame(Frame3, QStringLiteral("自動入力時丸め処理"), 360, 600, 3855, 1815);
    const QString rounding[] = {QStringLiteral("四捨五入"), QStringLiteral("切り捨て"), QStringLiteral("切り上げ"),
                                QStringLiteral("丸めなし")};
    const QString places[] = {QStringLiteral("　　　１ の位"), QStringLiteral("　　１０ の位"),
                              QStringLiteral("　１００ の位"), QStringLiteral("１０００ の位")};
    const int tops[] = {270, 630, 1020, 1380};
    for (int i = 0; i < 4; ++i) {
        box(Check4, i, Frame5, rounding[i], 240, tops[i]);
        box(Check5, i, Frame5, places[i], 1980, tops[i]);
    }
    Label2 = new QLabel(QStringLiteral("※「入力項目の設定」で「仕入原価を使用」に設定した場合、単価（自動計算）項目に加え、"
                                       "売単価項目が追加されます。"),
                        Frame3);
    Label2->setWordWrap(true);
    Label2->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    placeTwips(Label2, 4410, 1290, 1965, 1095);

    Frame7 = frame(this, QStringLiteral("単価以外金額小数点以下丸め"), 7290, 240, 2655, 1215);
    Frame2 = frame(this, QStringLiteral("単価　小数点以下丸め処理"), 7290, 3090, 2655, 1215);
    // Only the first three rounding captions are used here; the fourth, no rounding, is offered
    // for the selling price alone.
    for (int i = 0; i < 3; ++i) {
        box(Check0, i, Frame7, rounding[i], 210, 210 + 300 * i);
        box(Check2, i, Frame2, rounding[i], 210, 210 + 300 * i);
    }
    Frame1 = frame(this, QStringLiteral("利益率"), 7290, 1680, 2655, 1215);
    box(Check1, 0, Frame1, QStringLiteral("個別"), 210, 240);
    box(Check1, 1, Frame1, QStringLiteral("定率"), 210, 630);
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    placeTwips(Text1, 1110, 660, 825, 315);
    // The rate can be typed only with the fixed rate chosen; groupRule() enables the box when
    // Check1(1) is ticked.
    Text1->setEnabled(false);
    Text1->installEventFilter(this);
    ob::ime::ImeOpen(Text1, false);   // a percent, half-width
    Label1 = new QLabel(QStringLiteral("％"), Frame1);
    Label1->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    placeTwips(Label1, 2070, 720, 300, 255);

    const QString buttons[] = {QStringLiteral("更　新"), QStringLiteral("ｷｬﾝｾﾙ")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(buttons[i], this));
        placeTwips(b, 7290 + 1500 * i, 4500, 1155, 495);
        connect(b, &QPushButton::clicked, this,
                ob::forms::guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));

    // The numbers are the cases groupRule() switches on and also go into the handler names. The
    // wiring comes last because ForEach() reaches only boxes already added, and the rules touch
    // Text1 and Frame5 as well.
    const std::pair<int, ControlArray<QCheckBox>*> groups[] = {{0, &Check0}, {1, &Check1}, {2, &Check2},
                                                               {3, &Check3}, {4, &Check4}, {5, &Check5},
                                                               {6, &Check6}, {7, &Check7}};
    for (auto [g, a] : groups)
        a->ForEach([this, g = g](int i, QCheckBox& c) {
            connect(&c, &QCheckBox::toggled, this,
                    ob::forms::guardedSlot(Name(), QStringLiteral("Check%1_Click").arg(g),
                                           [this, g, i](bool on) { groupRule(g, i, on); }));
        });
}

bool MOption1::anyChecked(const ControlArray<QCheckBox>& a) const { return checkedIndex(a) >= 0; }

// Gives -1 when nothing is ticked; Update_MOption_Data() then leaves the stored value of that
// group unchanged.
int MOption1::checkedIndex(const ControlArray<QCheckBox>& a) const
{
    int found = -1;
    a.ForEach([&](int i, QCheckBox& c) {
        if (found < 0 && c.isChecked())
            found = i;
    });
    return found;
}

void MOption1::clearRounding()
{
    // Each box cleared here fires its own toggle. When the last tick of Check4 goes, the rule for
    // group 4 ticks box 3, so with box 0 ticked before, the loop ends with box 3 ticked, while
    // Check5 ends empty.
    for (int i = 0; i < 4; ++i) {
        Check4(i).setChecked(false);
        Check5(i).setChecked(false);
    }
}

// Called after the box has changed, with its new state. The setChecked() calls in here fire
// further toggles and so re-enter this method; that comes to rest because a box already in the
// wanted state sends no signal.
void MOption1::groupRule(int group, int index, bool checked)
{
    auto others = [&](ControlArray<QCheckBox>& a) {
        a.ForEach([&](int i, QCheckBox& c) {
            if (i != index)
                c.setChecked(false);
        });
    };
    // Exactly one box stays ticked once one has been. Ticking 2 while 0 is ticked clears 0, whose
    // own toggle finds 2 ticked and changes nothing; clearing the only tick puts it back.
    auto keepOne = [&](ControlArray<QCheckBox>& a) {
        if (checked)
            others(a);
        else if (!anyChecked(a))
            a(index).setChecked(true);
    };
    switch (group) {
    case 0:
        keepOne(Check0);
        break;
    case 2:
        keepOne(Check2);
        break;
    case 1: {
        // True both for ticking box 0 and for clearing box 1, so either box of the pair can be
        // clicked. Ticking box 1 gives (false == true), hence the fixed rate: box 0 is cleared and
        // the rate box is enabled.
        const bool individual = (index == 0) == checked;   // 個別 chosen
        Check1(index == 0 ? 1 : 0).setChecked(!checked);
        if (individual)
            Text1->clear();
        Text1->setEnabled(!individual);
        break;
    }
    case 3: {
        const bool automatic = (index == 0) == checked;
        Check3(index == 0 ? 1 : 0).setChecked(!checked);
        if (!automatic)
            clearRounding();
        Frame5->setEnabled(automatic);
        break;
    }
    case 4:
        if (checked)
            others(Check4);
        // Clearing the only tick falls back to box 3, no rounding.
        if (!anyChecked(Check4))
            Check4(3).setChecked(true);
        break;
    // Unlike the rounding kind, the rounding place may be left with no tick at all.
    case 5:
        if (checked)
            others(Check5);
        break;
    case 6: {
        const bool cost = (index == 0) == checked;
        // The partner box is set before Check7 is touched, because the toggle of Check7(0) runs
        // case 7, which reads Check6(0) to tell the two bases apart.
        Check6(index == 0 ? 1 : 0).setChecked(!checked);
        if (cost) {
            Check7(1).setChecked(true);
            Check7(1).setEnabled(Check7(0).isChecked());
        } else {
            // The list-price basis switches the purchase-cost items on, but the copying of cost
            // from purchase cost is off and locked.
            Check7(0).setChecked(true);
            Check7(1).setChecked(false);
            Check7(1).setEnabled(false);
        }
        break;
    }
    case 7:
        // Box 1 depends on box 0 and not the other way round, so its own toggle has no
        // consequences.
        if (index != 0)
            break;
        if (Check6(0).isChecked()) {
            if (checked) {
                Check7(1).setEnabled(true);
            } else {
                // On the cost basis without purchase-cost items the automatic entry is held ticked
                // and locked; Read_MOption_Data() sets value 9 to "1" to match.
                Check7(1).setChecked(true);
                Check7(1).setEnabled(false);
            }
        } else {
            Check7(1).setChecked(false);
            Check7(1).setEnabled(false);
        }
        break;
    default:
        break;
    }
}

void MOption1::Form_Load()
{
    Declare1::MOption1_FLG = 1;
    // Centres the dialog over the main window. A window 1000 wide and a dialog 600 wide give left
    // = 500 - 300 = 200; if either offset is not positive, or there is no parent, the position is
    // left alone.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        const int left = main->width() / 2 - width() / 2, top = main->height() / 2 - height() / 2;
        if (left > 0 && top > 0)
            move(main->mapToGlobal(QPoint(left, top)));
    }
    Read_MOption_Data();
    if (Declare1::Color_No != QLatin1String("4")) {
        const QColor c(156, 206, 206);
        for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, Frame3, Frame5, Frame6, Frame7, Label1, Label2})
            SetBackColor(w, c);
        for (auto* a : {&Check0, &Check1, &Check2, &Check3, &Check4, &Check5, &Check6, &Check7})
            a->ForEach([&](int, QCheckBox& b) { SetBackColor(&b, c); });
        Command1.ForEach([&](int, QPushButton& b) { SetBackColor(&b, c); });
    }
}

void MOption1::Form_Resize() { Command1(0).setFocus(); }

void MOption1::Form_Unload(int&) { Declare1::MOption1_FLG = 0; }

void MOption1::Read_MOption_Data()
{
    bool exists = false;
    const QStringList values = Declare1::Read_Option_File(Declare1::MOption_File, &exists);
    // At most ten values are taken. A shorter file leaves the remaining entries of the shared
    // array as they were.
    for (int i = 0; i < values.size() && i < 10; ++i)
        MOption_Data[size_t(i)] = values[i];
    const auto& v = MOption_Data;
    // Compares as text, so a value outside "0" to count - 1 ticks nothing.
    auto pick = [](ControlArray<QCheckBox>& a, const QString& value, int count) {
        for (int i = 0; i < count; ++i)
            if (value == QString::number(i))
                a(i).setChecked(true);
    };
    pick(Check0, v[0], 3);
    if (v[1] == QLatin1String("1")) {
        // Ticked before the text is set, which also enables the rate box. A stored "20" is shown
        // as three blanks followed by the number form " 20".
        Check1(1).setChecked(true);
        Text1->setText(QStringLiteral("   ") + numberForm(ob::rt::Val(v[2])));
        m_rateShown = Text1->text();
    } else {
        Check1(0).setChecked(true);
    }
    pick(Check2, v[3], 3);
    if (v[4] == QLatin1String("1")) {
        Check3(0).setChecked(true);
        pick(Check4, v[5], 4);
        pick(Check5, v[6], 4);
    } else {
        Check3(1).setChecked(true);
    }
    if (v[7] == QLatin1String("1")) {
        Check6(1).setChecked(true);
        // Has to follow the tick of Check6(1), whose rule switches Check7(0) on whatever the file
        // says; this line then puts the stored choice back.
        Check7(0).setChecked(v[8] == QLatin1String("1"));
        MOption_Data[9] = QStringLiteral("0");
    } else if (v[8] == QLatin1String("1")) {
        Check6(0).setChecked(true);
        Check7(0).setChecked(true);
        // Last on purpose: ticking Check6(0) also ticks this box, and ticking Check7(0) unlocks
        // it. With value 9 at "0" it is on after those two steps and cleared only here.
        Check7(1).setChecked(v[9] == QLatin1String("1"));
    } else {
        Check6(0).setChecked(true);
        MOption_Data[9] = QStringLiteral("1");
    }
}

// Checks the typed rate and rewrites it in its display form. "99.5" is accepted, while "100"
// brings the message and an emptied box. Negative rates that fit a double pass.
void MOption1::Teiritu_Check_RTN()
{
    const QString t = ob::rt::Trim(Text1->text());
    Text1->setText(t);
    // A number too large for a double ("1e999") is as much over the limit
    // as 100; one too large below zero is no rate at all: the box is emptied
    // and the overflow told.
    // Read as typed numbers are (full-width digits, an exponent as Val reads
    // it); a text that is no number is told and the box shows its rate again.
    const Number_Input::Reading typed = Number_Input::Read(t, Number_Input::Range::Double, Number_Input::Exponent::Read);
    if (typed.status == Number_Input::Status::Not_A_Number) {
        MsgBox(Number_Input::Cell_Message(typed, QStringLiteral("定率")), Buttons::OK, Title);
        Text1->setText(m_rateShown);
        return;
    }
    double n = 0;
    bool overflow = false;
    try {
        // Empty text counts as 0 without being parsed. A reading that is neither ok nor rejected
        // above hands Val() the raw text, so that an overflow surfaces here and is sorted by sign
        // below.
        n = t.isEmpty() ? 0 : ob::rt::Val(typed.ok() ? typed.text : t);
    } catch (const ob::rt::RuntimeError& e) {
        if (e.number() != ob::rt::ErrOverflow)
            throw;
        if (t.startsWith(u'-')) {
            Text1->clear();
            throw;
        }
        overflow = true;
    }
    if (overflow || n >= 100) {
        MsgBox(QStringLiteral("100 % 未満で設定して下さい。"), Buttons::OK, Title);
        Text1->clear();
        return;
    }
    if (n == 0)
        Text1->setText(QStringLiteral("     0"));
    else
        Text1->setText(QStringLiteral("   ") + numberForm(n));
    // Reached only by an accepted rate, so what a later non-number restores is never a rejected
    // entry.
    m_rateShown = Text1->text();
}

// Strips the display blanks when the rate box gains focus and checks the rate on leaving it or on
// Return, Enter or Down. The checks run through guarded() because Teiritu_Check_RTN() can throw.
// Events are still passed on to the form afterwards.
bool MOption1::eventFilter(QObject* o, QEvent* e)
{
    if (o == Text1) {
        if (e->type() == QEvent::FocusIn) {
            Text1->setText(ob::rt::Trim(Text1->text()));
        } else if (e->type() == QEvent::FocusOut) {
            ob::forms::guarded(Name(), QStringLiteral("Text1_LostFocus"), [this] { Teiritu_Check_RTN(); });
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)
                ob::forms::guarded(Name(), QStringLiteral("Text1_KeyDown"), [this] { Teiritu_Check_RTN(); });
        }
    }
    return Form::eventFilter(o, e);
}

// Changes MOption_Data in place, then writes the whole array to the option file; the result tells
// whether the file was stored.
bool MOption1::Update_MOption_Data()
{
    auto& v = MOption_Data;
    if (int i = checkedIndex(Check0); i >= 0)
        v[0] = QString::number(i);
    if (Check1(0).isChecked()) {
        // With individual rates the stored rate is reset to "0", so the earlier percentage is not
        // kept.
        v[1] = QStringLiteral("0");
        v[2] = QStringLiteral("0");
    } else {
        v[1] = QStringLiteral("1");
        v[2] = ob::rt::NumText(ob::rt::Val(ob::rt::Trim(Text1->text())));
    }
    if (int i = checkedIndex(Check2); i >= 0)
        v[3] = QString::number(i);
    if (Check3(0).isChecked()) {
        v[4] = QStringLiteral("1");
        if (int i = checkedIndex(Check4); i >= 0)
            v[5] = QString::number(i);
        if (int i = checkedIndex(Check5); i >= 0)
            v[6] = QString::number(i);
    } else {
        v[4] = QStringLiteral("0");
        // In manual mode value 6 keeps its earlier content, and value 5 does too unless box 3 is
        // ticked, which stores "4" here rather than its index. Loading does not read either value
        // while value 4 is "0".
        if (Check4(3).isChecked())
            v[5] = QStringLiteral("4");
    }
    v[7] = Check6(1).isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    v[8] = Check7(0).isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    v[9] = Check7(1).isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    QStringList values;
    for (const QString& s : v)
        values << s;
    return Save_Failure::Stored_Or_Told(Save_Failure::Of_Option_File(
        QStringLiteral("明細入力オプションを保存できませんでした。"), Declare1::MOption_File, values));
}

void MOption1::Command1_Click(int Index)
{
    if (Index == 0 && Text1->hasFocus())
        Teiritu_Check_RTN();   // the box loses the focus before the click counts
    // A save that fails is told and keeps the dialog open with what was chosen.
    if (Index == 0 && !Update_MOption_Data())
        return;
    // Reached by the cancel button directly, and by the update button only after a successful
    // save.
    Unload();
}
