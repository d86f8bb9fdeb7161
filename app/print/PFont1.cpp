/*
 * Lets the user pick a document to print and the font it prints in. The registered show routine
 * creates or reuses one window, and loading it resets the boxes and the font values in Declare1.
 * The font dialog writes its result straight into those shared values, while SetFont_flg derives a
 * short code from the check boxes when it is called. Document buttons open separate dialogs, and
 * unloading closes them before the chooser's open flag is cleared.
 */
#include "PFont1.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Print01.h"
#include "Print02.h"
#include "Print03.h"
#include "Print04.h"
#include "PrintDialogs.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "runtime/text.h"

#include <QMdiArea>
#include <QPointer>
#include <QTimer>

using namespace ob::forms;

namespace {
QPointer<PFont1> g_chooser;

// The dialog a document button opens, made afresh: every loading starts
// from the dialog's defaults.
template <class Dialog> void Show_Dialog(QPointer<Dialog>& slot, const char* window)
{
    // A dialog already reported open is left alone, so a second click on its button does not
    // discard the options set in it.
    if (Windows::Is_Open(QString::fromLatin1(window)))
        return;
    // An earlier instance is replaced. When it sits in an MDI subwindow, that frame is deleted and
    // takes the dialog with it; otherwise an empty frame would remain. The deletion waits for the
    // event loop, while the slot moves to the new dialog at once.
    if (slot) {
        QWidget* old = slot->MdiWindow() ? static_cast<QWidget*>(slot->MdiWindow()) : slot.data();
        old->deleteLater();
    }
    slot = new Dialog;
    MDIForm1::Show_Child(*slot);
}

QPointer<Print01> g_print01;
QPointer<Print02> g_print02;
QPointer<Print03> g_print03;
QPointer<Print04> g_print04;
} // namespace

PFont1::PFont1(QWidget* parent) : Form(QStringLiteral("PFont1"), parent)
{
    SetCaption(QStringLiteral("印刷書類選択"));
    setFixedSize(twipsToPixels(4650), twipsToPixels(4260));
    Print_Dialogs::Register(Name(), this);

    Frame1 = new QGroupBox(QStringLiteral("印刷フォント"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 120, 120, 4395, 1815);
    const QString faces[] = {QStringLiteral("ゴシック"), QStringLiteral("明　朝"), QStringLiteral("太　字"),
                             QStringLiteral("イタリック")};
    // Placed so that every caption shows whole at the program's font.
    const int left[] = {240, 1440, 240, 1440}, top[] = {300, 300, 660, 660};
    for (int i = 0; i < 4; ++i) {
        auto* c = Check1.Add(i, new QCheckBox(faces[i], Frame1));
        placeTwips(c, left[i], top[i], 1290, 300);
        // The toggled signal also fires for changes made by code, so Check1_Click runs during
        // Form_Load as well as on a user's click.
        connect(c, &QCheckBox::toggled, this, guardedSlot(Name(), QStringLiteral("Check1_Click"), [this, i] {
                    Check1_Click(i);
                }));
    }
    Command3 = new QPushButton(QStringLiteral("その他のフォント"), Frame1);
    Command3->setObjectName(QStringLiteral("Command3"));
    placeTwips(Command3, 2760, 300, 1575, 660);
    connect(Command3, &QPushButton::clicked, this,
            guardedSlot(Name(), QStringLiteral("Command3_Click"), [this] { Command3_Click(); }));
    Text1 = new QLineEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setEnabled(false);
    placeTwips(Text1, 240, 1140, 4035, 375);

    const QString docs[] = {QStringLiteral("表　紙"), QStringLiteral("見積書"), QStringLiteral("請求書"),
                            QStringLiteral("実行予算書"), QStringLiteral("ｷｬﾝｾﾙ")};
    for (int i = 0; i < 5; ++i) {
        auto* b = Command1.Add(i, new QPushButton(docs[i], this));
        // The four documents form a two by two grid with the cancel button beneath its right
        // column: index 3 lands at 120 + 2220 = 2340 across and 2100 + 660 = 2760 down.
        placeTwips(b, i < 4 ? 120 + (i % 2) * 2220 : 2340, i < 4 ? 2100 + (i / 2) * 660 : 3420, 2175, 600);
        connect(b, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] {
                    Command1_Click(i);
                }));
    }
    SetCancelButton(&Command1(4));
}

PFont1::~PFont1()
{
    // The guarded pointer still holds this object while the destructor body runs. An instance that
    // is not the shared chooser leaves the flag untouched.
    if (g_chooser == this)
        Declare1::PFont1_Open_flg = 0;
}

PFont1* PFont1::Instance() { return g_chooser; }

void PFont1::Form_Load()
{
    using namespace Declare1;
    PFont1_Open_flg = 1;
    // The window can be loaded again after an unload, so every box and font value is put back
    // explicitly.
    Check1(0).setChecked(true);
    Check1(1).setChecked(false);
    Check1(2).setChecked(false);
    Check1(3).setChecked(false);
    Font_Name.clear();
    Font_Size = 0;
    Font_Style = QStringLiteral("0");
    Text1->clear();
    // Colour number "4" keeps the controls' own background; every other value gets the tint.
    if (Color_No != QLatin1String("4")) {
        const QColor c(156, 206, 206);
        SetBackColor(Frame1, c);
        Command1.ForEach([&](int, QPushButton& b) { SetBackColor(&b, c); });
        Check1.ForEach([&](int, QCheckBox& b) { SetBackColor(&b, c); });
    }
    Settle_Buttons();
    if (QMdiSubWindow* sub = MdiWindow(); sub && sub->mdiArea()) {
        // Back in front whenever another window takes the focus while no
        // print dialog is open.
        disconnect(m_keep_in_front);
        // The previous load's connection is dropped first; otherwise each reload would add one
        // more handler.
        m_keep_in_front = connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this,
                ob::forms::guardedSlot(Name(), QStringLiteral("Form_Deactivate"), [this](QMdiSubWindow* now) {
                    using namespace Declare1;
                    // Qt passes null when no subwindow is active any more, which is no reason to
                    // come forward.
                    if (!now || now == MdiWindow() || !IsLoaded())
                        return;
                    if (Windows::Any_Shown({"Print01", "Print02", "Print03", "Print04"}))
                        return;
                    // Activation is put off until the current window switch has finished, instead
                    // of nesting a second one inside its signal. With this object as context, the
                    // call lapses if the chooser is destroyed first.
                    QTimer::singleShot(0, this, ob::forms::guardedSlot(Name(), QStringLiteral("Form_Deactivate"),
                                                                       [this] { Print_Dialogs::Activate(this); }));
                }));
    }
}

void PFont1::Settle_Buttons()
{
    Command1(0).setEnabled(Print01::Any_Layout_Available());
    Command1(1).setEnabled(Print02::Any_Layout_Available());
    // The numbering crosses here: button 2 belongs to Print04 and button 3 to Print03.
    // Command1_Click uses the same mapping, so both must change together.
    Command1(2).setEnabled(Print04::Modules_Available());
    Command1(3).setEnabled(Print03::Modules_Available());
}

// Gothic and Mincho as a pair: exactly one of the two is checked.
void PFont1::Check1_Click(int Index)
{
    // Bold and italic are independent of the pair and of each other.
    if (Index > 1)
        return;
    const int other = 1 - Index;
    // This triggers the handler again for the other box, but the recursion ends there because
    // setChecked signals only real changes. Unticking box 0 ticks box 1, whose handler then finds
    // box 0 already clear.
    Check1(other).setChecked(!Check1(Index).isChecked());
}

void PFont1::SetFont_flg()
{
    // Three characters: G or M for the face, then 1 or 0 for bold and for italic. Mincho with bold
    // ticked gives "M10".
    Declare1::Font_flg = QString(Check1(0).isChecked() ? u'G' : u'M') + (Check1(2).isChecked() ? u'1' : u'0')
                         + (Check1(3).isChecked() ? u'1' : u'0');
}

void PFont1::Clear_Custom_Font()
{
    Text1->clear();
    Declare1::Font_Name.clear();
    Declare1::Font_Size = 0;
    Declare1::Font_Style = QStringLiteral("0");
}

void PFont1::Command3_Click()
{
    using namespace Declare1;
    // Clearing comes before the dialog, so cancelling drops an earlier custom font too.
    Clear_Custom_Font();
    // Lets the emptied text box repaint before the font dialog opens.
    DoEvents();
    const std::optional<QFont> chosen = prompter().chooseFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 10), QString());
    if (!chosen)
        return;   // cancelled: the check boxes decide the font again
    Font_Name = chosen->family();
    Font_Size = chosen->pointSizeF() > 0 ? chosen->pointSizeF() : chosen->pointSize();
    QString text = Font_Name;
    // The first digit stands for bold and the second for italic, yet a plain font is stored as a
    // single "0", not "00".
    if (chosen->bold() && chosen->italic()) {
        Font_Style = QStringLiteral("11");
        text += QStringLiteral(" : 太字＆斜体");
    } else if (chosen->bold()) {
        Font_Style = QStringLiteral("10");
        text += QStringLiteral(" : 太字");
    } else if (chosen->italic()) {
        Font_Style = QStringLiteral("01");
        text += QStringLiteral(" : 斜体");
    } else {
        Font_Style = QStringLiteral("0");
    }
    // Cancelling this question gives up only the size: the family and style stay and the size
    // becomes 10. The display text gets its size afterwards, so it shows the value really kept.
    if (Font_Size != 10) {
        const Answer a = MsgBox(QStringLiteral("標準フォントサイズは、10ポイントです。") + QChar(13)
                                    + QStringLiteral("文字数等によって、印字範囲に収まらない場合が有ります。変更しますか?"),
                                Buttons::OKCancel, QStringLiteral("注　意"));
        if (a == Answer::Cancel)
            Font_Size = 10;
    }
    text += QStringLiteral(" : ") + ob::rt::NumText(Font_Size) + QStringLiteral("Point");
    Text1->setText(text);
}

void PFont1::Command1_Click(int Index)
{
    using namespace Declare1;
    switch (Index) {
    case 0:
        Show_Dialog(g_print01, "Print01");
        break;
    case 1:
        Show_Dialog(g_print02, "Print02");
        break;
    case 2:
        Show_Dialog(g_print04, "Print04");
        break;
    case 3:
        Show_Dialog(g_print03, "Print03");
        break;
    case 4:
        Unload();
        break;
    default:
        break;
    }
}

// The run of a dialog reads the table: the chooser stays while one runs.
void PFont1::Form_Unload(int& Cancel)
{
    using namespace Declare1;
    // Setting Cancel keeps the chooser loaded, and nothing has been closed at this point.
    if (Print_Dialogs::Any_Busy()) {
        Cancel = 1;
        return;
    }
    for (const char* name : {"Print01", "Print02", "Print04", "Print03"})
        if (Form* dialog = Print_Dialogs::Find(QString::fromLatin1(name)); dialog && dialog->IsLoaded())
            dialog->Unload();
    PFont1_Open_flg = 0;
    if (Windows::Is_Shown(QStringLiteral("Jikkou1")))
        Windows::Unload(QStringLiteral("Jikkou1"));
}

void PFont1::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::PFont1_Show, [](const QVariantList&) {
        // The flag is set by loading and cleared by unloading, so a loaded chooser is not shown
        // twice. One that is unloaded but still exists is reused.
        if (Declare1::PFont1_Open_flg != 0)
            return;
        if (!g_chooser)
            g_chooser = new PFont1;
        MDIForm1::Show_Child(*g_chooser);
    });
    Routines::RegisterVoid(Routine_Names::PFont1_Unload, [](const QVariantList&) {
        if (g_chooser)
            g_chooser->Unload();
    });
}
