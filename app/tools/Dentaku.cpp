/*
 * Turns button clicks and key presses into Press values for a single key machine and copies the
 * machine's display text into Text1 after each one. The window does no arithmetic itself; it holds
 * layout, signal wiring and key mapping. Results leave through globals in Declare1: Form_Load
 * resets the value and its flag, the paste button fills them in, and Form_Unload touches just the
 * open flag, so a pasted value outlives the window. The caller reads those globals once the modal
 * call has returned.
 */
#include "Dentaku.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "MainWindowServices.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace ob::forms;
using Dentaku_Keys::Key;
using Dentaku_Keys::Press;

namespace {

// The parent widget owns the new button. Position and width are in twips, and the height is fixed
// at 375 for the whole keypad.
QPushButton* button(QWidget* parent, const QString& caption, double left, double top, double width)
{
    auto* b = new QPushButton(caption, parent);
    b->setFocusPolicy(Qt::NoFocus);
    // Qt lets Enter press an auto-default button in a dialog; with this off, Enter stays a
    // calculator key for keyPressEvent.
    b->setAutoDefault(false);
    placeTwips(b, left, top, width, 375);
    return b;
}

// Indexed by the Command3 button index, so the order must match the Add calls in the constructor:
// index 3 is the "/" button and gives Key::Divide.
constexpr Key Operators[] = {Key::Plus, Key::Minus, Key::Times, Key::Divide, Key::Equals};

} // namespace

Dentaku::Dentaku(QWidget* parent) : Form(QStringLiteral("Dentaku"), parent)
{
    SetCaption(QStringLiteral("CALCULATOR"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(2880), twipsToPixels(2910));
    setFocusPolicy(Qt::StrongFocus);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 14.25, true));
    Text1->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: #00ff00; }"));
    placeTwips(Text1, 30, 90, 2835, 435);

    Command4.Add(0, button(this, QStringLiteral("クリアー"), 90, 690, 1035));
    Command4.Add(1, button(this, QStringLiteral("BS"), 1140, 690, 525));
    Command5 = button(this, QStringLiteral("貼り付け"), 1950, 690, 885);
    Command5->setObjectName(QStringLiteral("Command5"));
    const double columns[] = {60, 600, 1140};
    const double rows[] = {2010, 1590, 1170};   // 1-3, 4-6, 7-9
    // The array index is the digit itself, which the click handler passes on unchanged. Digit 8
    // gives (8 - 1) % 3 = 1 and (8 - 1) / 3 = 2, so it sits at left 600, top 1170.
    for (int d = 1; d <= 9; ++d)
        Command1.Add(d, button(this, QString::number(d), columns[(d - 1) % 3], rows[(d - 1) / 3], 525));
    Command1.Add(0, button(this, QStringLiteral("0"), 60, 2430, 1065));
    Command2 = button(this, QStringLiteral("・"), 1140, 2430, 525);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3.Add(0, button(this, QStringLiteral("+"), 1770, 2010, 1065));
    Command3.Add(1, button(this, QStringLiteral("-"), 1770, 1590, 1065));
    Command3.Add(2, button(this, QStringLiteral("*"), 1770, 1170, 525));
    Command3.Add(3, button(this, QStringLiteral("/"), 2310, 1170, 525));
    Command3.Add(4, button(this, QStringLiteral("="), 1770, 2430, 1065));

    // Each lambda captures i by value; a reference would dangle once the loop has ended.
    for (int i = 0; i <= 9; ++i)
        connect(&Command1(i), &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    for (int i = 0; i <= 4; ++i)
        connect(&Command3(i), &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command3_Click"), [this, i] { Command3_Click(i); }));
    for (int i = 0; i <= 1; ++i)
        connect(&Command4(i), &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command4_Click"), [this, i] { Command4_Click(i); }));
    connect(Command2, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command2_Click"), [this] { Command2_Click(); }));
    connect(Command5, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command5_Click"), [this] { Command5_Click(); }));
}

// Clicks and typed keys both come through here, so the text box is refreshed after each press and
// cannot lag behind the machine.
void Dentaku::run(const Press& p)
{
    machine_.Run(p);
    Text1->setText(machine_.Display());
}

void Dentaku::Command1_Click(int Index) { run(Press{Key::Digit, Index}); }
void Dentaku::Command2_Click() { run(Press{Key::Point}); }
void Dentaku::Command3_Click(int Index)
{
    // Keeps an index outside the five operator buttons from reading past the end of Operators.
    if (Index >= 0 && Index <= 4)
        run(Press{Operators[Index]});
}
void Dentaku::Command4_Click(int Index) { run(Press{Index == 0 ? Key::Clear : Key::BackSpace}); }

// Hands over the number on display without completing a pending operation: after 5 + 3 without
// "=", the value is 3. Both globals are set before Unload, so they are ready when the window
// closes.
void Dentaku::Command5_Click()
{
    Declare1::Dentaku_Value = machine_.Hand_Over_Value();
    Declare1::Dentaku_FLG = 1;
    Unload();
}

void Dentaku::Form_Load()
{
    machine_.Clear();
    Text1->setText(machine_.Display());
    // Clearing value and flag on opening means that closing without the paste button leaves the
    // flag at 0.
    Declare1::Dentaku_Value = 0;
    Declare1::Dentaku_FLG = 0;
    Declare1::Dentaku_Open_flg = 1;
    // A window of its own with its title bar, over the middle of the main
    // window: the menus and the toolbar stay in sight.
    Main_Window::Centre_Over_Main(*this);
    // Neither the buttons nor the text box accept focus, so the dialog itself must hold it to
    // receive keys.
    setFocus();
}

void Dentaku::Form_Unload(int&) { Declare1::Dentaku_Open_flg = 0; }

void Dentaku::keyPressEvent(QKeyEvent* e)
{
    // Stays false for a key that From_Key does not map; such a key goes on to the base class
    // instead of being swallowed.
    bool handled = false;
    guarded(Name(), QStringLiteral("Form_KeyDown"), [&] {
        if (const auto p = Dentaku_Keys::From_Key(e->key(), e->text())) {
            run(*p);
            handled = true;
        }
    });
    if (handled)
        e->accept();
    else
        Form::keyPressEvent(e);
}

void Dentaku::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::Dentaku_ShowModal, [](const QVariantList&) {
        // The flag is set in Form_Load and cleared in Form_Unload, so a request made while the
        // calculator is open does nothing.
        if (Declare1::Dentaku_Open_flg == 1)
            return;
        Dentaku dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
}
