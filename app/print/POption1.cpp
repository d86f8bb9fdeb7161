/*
 * Edits the two print offsets and stores them in a file and in Declare1::POption_Data. Loading
 * fills the boxes from the shared values. Enter only rounds what the boxes show, while the update
 * button checks both boxes, writes the file and then replaces the shared values. Both paths go
 * through Offsets_Read first, so unreadable text is reported before anything is changed or saved.
 */
#include "POption1.h"

#include "Declare1.h"
#include "NumberInput.h"
#include "MainWindowServices.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "SaveFailure.h"
#include "Windows.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "ime/Ime.h"
#include "runtime/text.h"

#include <QKeyEvent>

#include <cmath>

using namespace ob::forms;

POption1::POption1(QWidget* parent) : Form(QStringLiteral("POption1"), parent)
{
    // The base is built without this parent, and it is attached here with the Dialog flag. A plain
    // setParent would embed the form in the parent instead of leaving it a window of its own.
    if (parent)
        setParent(parent, Qt::Dialog);
    SetCaption(QStringLiteral("印刷位置補正"));
    setFixedSize(twipsToPixels(4605), twipsToPixels(1740));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);

    const QString captions[] = {QStringLiteral("縦位置："), QStringLiteral("横位置："), QStringLiteral("ｍｍ"),
                                QStringLiteral("ｍｍ")};
    // The rectangles only carry left, top, width and height in twips; placeTwips does the
    // conversion.
    const QRect places[] = {{120, 180, 975, 300}, {2280, 180, 975, 300}, {1740, 180, 435, 300}, {3900, 180, 435, 300}};
    for (int i = 0; i < 4; ++i) {
        auto* l = Label1.Add(i, new QLabel(captions[i], this));
        l->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
        placeTwips(l, places[i].x(), places[i].y(), places[i].width(), places[i].height());
    }
    for (int i = 0; i < 2; ++i) {
        auto* t = Text1.Add(i, new QLineEdit(this));
        t->setAlignment(Qt::AlignCenter);
        placeTwips(t, i == 0 ? 1080 : 3240, 150, 615, 360);
        // Sends the box's key presses through eventFilter, which is where Enter is caught.
        t->installEventFilter(this);
        ob::ime::ImeOpen(t, false);   // millimetres, half-width
    }
    Label2 = new QLabel(QStringLiteral("※上寄せ　及び　左寄せは、”－（マイナス）”値で、入力して下さい。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    // The hint is wider than the dialog at its font: two lines above the buttons.
    Label2->setWordWrap(true);
    placeTwips(Label2, 120, 570, 4395, 465);

    const QString buttons[] = {QStringLiteral("更　新"), QStringLiteral("キャンセル")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command2.Add(i, new QPushButton(buttons[i], this));
        b->setAutoDefault(false);
        placeTwips(b, i == 0 ? 1200 : 2760, 1080, 1215, 495);
        connect(b, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command2_Click"), [this, i] {
                    Command2_Click(i);
                }));
    }
    SetCancelButton(&Command2(1));
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    placeTwips(Command1, 1410, 1260, 795, 105);
    Command1->lower();   // inside the area of "更　新", behind it
    connect(Command1, &QPushButton::clicked, this,
            guardedSlot(Name(), QStringLiteral("Command1_Click"), [this] { Command1_Click(); }));
}

void POption1::Form_Load()
{
    if (const auto main = Main_Window::Current().Window_Place()) {
        // Centres the dialog in the main window's area, calculated in twips. With an area 9000
        // wide and a dialog of 4605, left is 4500 - 2302.5 = 2197.5, rounded to 2198. If either
        // result is zero or less, the dialog is not moved.
        const double left = std::round(pixelsToTwips(main->area.width()) / 2 - pixelsToTwips(width()) / 2);
        const double top = std::round(pixelsToTwips(main->area.height()) / 2 - pixelsToTwips(height()) / 2);
        if (left > 0 && top > 0)
            move(main->area.topLeft() + QPoint(twipsToPixels(left), twipsToPixels(top)));
    }
    // The stored texts are shown as they are, without rounding.
    Text1(0).setText(Declare1::POption_Data[0]);
    Text1(1).setText(Declare1::POption_Data[1]);
}

// Enter in a box clicks Command1 instead of starting a new line.
bool POption1::eventFilter(QObject* watched, QEvent* event)
{
    // Both the main Enter key and the keypad's are consumed here; other keys and other objects go
    // on to the base filter.
    if (event->type() == QEvent::KeyPress && Text1.IndexOf(watched) >= 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1->click();
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

namespace {
// The offset a box holds, read as typed numbers are (an exponent as Val reads it).
Number_Input::Reading offset(const QString& text)
{
    return Number_Input::Read(text, Number_Input::Range::Double, Number_Input::Exponent::Read);
}
const QString Offset_Captions[] = {QStringLiteral("縦位置"), QStringLiteral("横位置")};
} // namespace

std::optional<QString> POption1::Rounded_Text(const QString& text)
{
    const Number_Input::Reading r = offset(text);
    if (!r.ok())
        return std::nullopt;
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. A value such as -0.4 rounds
    // to negative zero, which compares equal to 0 and is replaced by plain zero below.
    double value = std::nearbyint(r.value);   // the default rounding: halves to even
    if (value == 0)
        value = 0;   // no "-0"
    return ob::rt::NumText(value);
}

bool POption1::Offsets_Read()
{
    // Checking stops at the first unreadable box, so one message appears at a time, the vertical
    // offset first.
    for (int i = 0; i < 2; ++i)
        if (const Number_Input::Reading r = offset(Text1(i).text()); !r.ok()) {
            MsgBox(Number_Input::Cell_Message(r, Offset_Captions[i]), Buttons::OK, QStringLiteral("注　意"));
            Text1(i).setFocus();
            return false;
        }
    return true;
}

void POption1::Command1_Click()
{
    // Both boxes are checked before either is rewritten. Rounded_Text reads the same text in the
    // same way, so the optional dereferenced below holds a value.
    if (!Offsets_Read())
        return;
    for (int i = 0; i < 2; ++i)
        Text1(i).setText(*Rounded_Text(Text1(i).text()));
}

void POption1::Command2_Click(int Index)
{
    // Saving is tried only after both boxes have been read. Any other index skips straight to the
    // unload and leaves the stored values alone.
    if (Index == 0) {
        // A box that holds no offset is told; the dialog stays open.
        if (!Offsets_Read() || !UpDate_RTN())
            return;
    }
    Unload();
}

// Written through a temporary file and a rename: a failed save leaves the
// old file as it was.
bool POption1::UpDate_RTN()
{
    using namespace Declare1;
    std::array<QString, 2> values;
    for (int i = 0; i < 2; ++i) {
        // The number as typed, made plain ("-２" is written "-2").
        const Number_Input::Reading r = offset(Text1(i).text());
        // No rounding happens here: a 2.5 saved without pressing Enter stays 2.5. A reading that
        // is not a number falls back to the trimmed text, and an empty result is stored as "0".
        values[size_t(i)] = r.status == Number_Input::Status::Number ? r.text : ob::rt::Trim(Text1(i).text());
        if (values[size_t(i)].isEmpty())
            values[size_t(i)] = QStringLiteral("0");
    }
    // The file is written before the shared values change, so after a failure memory still holds
    // the old offsets.
    if (!Save_Failure::Stored_Or_Told(Save_Failure::Of_Option_File(QStringLiteral("印刷位置の設定を保存できませんでした。"),
                                                                   POption_File, {values[0], values[1]})))
        return false;
    POption_Data = values;
    return true;
}

void POption1::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::POption1_ShowModal, [](const QVariantList&) {
        // The dialog lives only for this call, so each opening builds new boxes and fills them
        // from the shared values.
        POption1 dialog(Windows::Main_Parent());
        dialog.ShowModal();
    });
}
