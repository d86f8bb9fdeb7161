/*
 * Builds two templates as strings of field digits and shows them as readable tokens. joken_ holds
 * the digit strings, while the text boxes show what Tokens() makes of them, so a change to joken_
 * has to be matched in its box. Form_Load copies the templates in use, the field buttons append to
 * the copy picked by the radio buttons, and the update button writes both copies to disk before
 * handing them to Declare1. Until that last step the program-wide templates are untouched, so
 * closing the dialog discards the edits.
 */
#include "Q3Option1.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace ob::forms;

namespace Q3_Templates {

namespace {
struct Field {
    char16_t digit;
    const char16_t* caption;
    const char16_t* token;
};
// The order is that of the Command1 buttons, because Digit() indexes this table by button number;
// the caption list in the constructor repeats the order and has to change with it. The digits have
// gaps: button 1 gives '3' and button 4 gives '6'.
constexpr Field Fields[] = {{u'1', u"階", u"階"},         {u'3', u"種類", u"種類"}, {u'4', u"分類", u"分類"},
                            {u'5', u"名称", u"名称"},     {u'6', u"幅 × 高", u"幅×高"}, {u'8', u"付属品", u"付属品"}};
} // namespace

QChar Digit(int button) { return QChar(Fields[button].digit); }

// Looks each character up in Fields, so "136" becomes "階・種類・幅×高".
QString Tokens(const QString& templ)
{
    QString t;
    for (QChar c : templ)
        for (const Field& f : Fields)
            if (c == QChar(f.digit)) {
                // The separator depends on what t already holds, not on the position in templ, so
                // a skipped character leaves no stray dot.
                if (!t.isEmpty())
                    t += QStringLiteral("・");
                t += QString::fromUtf16(f.token);
            }
    return t;
}

} // namespace Q3_Templates

Q3Option1::Q3Option1(QWidget* parent) : Form(QStringLiteral("Q3Option1"), parent)
{
    SetCaption(QStringLiteral("移動条件設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(7620), twipsToPixels(3975));
    auto* frame = new QGroupBox(QStringLiteral("設定する項目をチェックし、下のボタンを押してください。"), this);
    placeTwips(frame, 120, 90, 7275, 2055);
    const char16_t* targets[] = {u"名称欄", u"規格欄"};
    const char16_t* clears[] = {u"名称欄をクリア", u"規格欄をクリア"};
    for (int i = 0; i < 2; ++i) {
        placeTwips(Option1.Add(i, new QRadioButton(QString::fromUtf16(targets[i]), frame)), 240, 360 + i * 780, 1095, 375);
        auto* box = Text1.Add(i, new QLineEdit(frame));
        // The box is display only: text typed here would not reach joken_.
        box->setEnabled(false);
        placeTwips(box, 1440, 360 + i * 780, 4095, 375);
        auto* clear = Command3.Add(i, new QPushButton(QString::fromUtf16(clears[i]), frame));
        placeTwips(clear, 5640, 360 + i * 780, 1455, 375);
        connect(clear, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command3_Click"), [this, i] { Command3_Click(i); }));
    }
    const char16_t* fields[] = {u"階", u"種類", u"分類", u"名称", u"幅 × 高", u"付属品"};
    for (int i = 0; i < 6; ++i) {
        auto* b = Command1.Add(i, new QPushButton(QString::fromUtf16(fields[i]), this));
        placeTwips(b, 120 + i * 1215, 2280, 1095, 495);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
    const char16_t* closing[] = {u"更　新", u"閉じる"};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command2.Add(i, new QPushButton(QString::fromUtf16(closing[i]), this));
        placeTwips(b, 4200 + i * 1620, 3000, 1455, 495);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command2_Click"), [this, i] { Command2_Click(i); }));
    }
    SetCancelButton(&Command2(1));
}

void Q3Option1::Form_Load()
{
    // Set_Text_RTN passes over an empty stored template, so copies and boxes are emptied first;
    // otherwise text from an earlier load could remain.
    joken_ = {};
    for (int i = 0; i < 2; ++i)
        Text1(i).clear();
    Option1(0).setChecked(true);
    Set_Text_RTN();
}

void Q3Option1::Set_Text_RTN()
{
    for (int i = 0; i < 2; ++i) {
        if (Declare1::Q3Option_Data[i].isEmpty())
            continue;
        joken_[i] = Declare1::Q3Option_Data[i];
        Text1(i).setText(Q3_Templates::Tokens(joken_[i]));
    }
}

void Q3Option1::Command1_Click(int Index)
{
    if (Index < 0 || Index > 5)
        return;
    const int t = Option1(0).isChecked() ? 0 : 1;
    // Appends without looking for duplicates, so a field can occur twice: "13" and button 4 give
    // "136", and a second press gives "1366". Shortening a template means clearing it with
    // Command3_Click.
    joken_[t] += Q3_Templates::Digit(Index);
    Text1(t).setText(Q3_Templates::Tokens(joken_[t]));
}

void Q3Option1::Command3_Click(int Index)
{
    if (Index != 0 && Index != 1)
        return;
    Text1(Index).clear();
    joken_[Index].clear();
}

void Q3Option1::Command2_Click(int Index)
{
    if (Index == 0) {
        // Quotes cannot be read back from the file: refused before writing.
        for (const QString& t : joken_)
            if (t.contains(u'"')) {
                // The field buttons add nothing but digits, so a quote can only have come in with
                // the stored data. The dialog stays open, and clearing that template removes the
                // quote.
                MsgBox(QStringLiteral("移動条件に「\"」は使えません。"), Buttons::OK, QStringLiteral("注　意"));
                return;
            }
        QString message;
        // The file comes before memory, so that the two cannot part when the write fails. The
        // return below also skips Unload(), which leaves the edits on screen for another try.
        if (!Declare1::Write_Option_File(Declare1::Q3Option_File, {joken_[0], joken_[1]}, &message)) {
            MsgBox(message, Buttons::OK, QStringLiteral("注　意"));
            return;   // the old file and the templates in use stay
        }
        Declare1::Q3Option_Data = joken_;
    }
    Unload();
}

void Q3Option1::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::Q3Option1_ShowModal, [](const QVariantList&) {
        Q3Option1 dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
}
