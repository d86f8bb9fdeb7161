/*
 * Asks which table the worksheet shows and under which conditions, and leaves the answer in the
 * program-wide variables that Main003Jouken::Current reads. Form_Load resets controls and
 * variables. Choices in the two combo boxes are stored at once, while the key, the class boxes and
 * the level boxes are read only on OK. OK checks the key, stores the rest, unloads the dialog and
 * then calls Open_Worksheet; any other way of closing clears the conditions.
 */
#include "SOption1.h"

#include "Declare1.h"
#include "Main003Jouken.h"
#include "NumberInput.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "runtime/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ob::forms;
using namespace Declare1;

namespace {

QGroupBox* frame(QWidget* parent, const QString& caption, double l, double t, double w, double h)
{
    auto* f = new QGroupBox(caption, parent);
    placeTwips(f, l, t, w, h);
    return f;
}

// The two arrays run in parallel: the position of a caption in the list picks the stored operator,
// so index 5 shows "Not =" and stores "<>". Operator_Of has the last index, 6, written out and
// must follow any change in length.
const char16_t* const Operators[] = {u"＝", u"＞", u"＜", u"＞＝", u"＜＝", u"Not =", u"部分一致（文字列）"};
const char* const Operator_Values[] = {"=", ">", "<", ">=", "<=", "<>", "部分一致"};

} // namespace

SOption1::SOption1(QWidget* parent) : Form(QStringLiteral("SOption1"), parent)
{
    SetCaption(QStringLiteral("選択条件"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(8265), twipsToPixels(3555));

    const QString name = Name();
    auto box = [&](ControlArray<QCheckBox>& a, int i, QWidget* parent, const QString& caption, double l, double t,
                   double w, double h) {
        auto* c = a.Add(i, new QCheckBox(caption, parent));
        placeTwips(c, l, t, w, h);
        return c;
    };
    QGroupBox* table = frame(this, QStringLiteral("テーブル指定"), 150, 180, 3045, 1155);
    box(Check1, 0, table, QStringLiteral("明細テーブル"), 210, 270, 1455, 315);
    box(Check1, 1, table, QStringLiteral("材積テーブル"), 210, 690, 1455, 315);
    QGroupBox* detailOnly = frame(this, QStringLiteral("明細テーブルのみ"), 3390, 180, 3195, 3255);
    QGroupBox* bunrui = frame(detailOnly, QStringLiteral("分類別選択"), 240, 330, 1815, 1455);
    const QString bunruiCaptions[] = {QStringLiteral("分類なし"), QStringLiteral("分類＿１"), QStringLiteral("分類＿２"),
                                      QStringLiteral("分類＿３")};
    // The box index is also the index into Bunrui_FLG, where Check_Bunrui takes 0 as no class and
    // 1 to 3 as the three class fields.
    for (int i = 0; i < 4; ++i)
        box(Check3, i, bunrui, bunruiCaptions[i], 210, 240 + 300 * i, 1455, 285);
    QGroupBox* lowest = frame(detailOnly, QStringLiteral("最下層明細データ選択"), 210, 2010, 2805, 1035);
    box(Check4, 0, lowest, QStringLiteral("最下層選択"), 240, 270, 1785, 285);
    box(Check4, 1, lowest, QStringLiteral("グループ指定考慮"), 420, 630, 1845, 285);
    QGroupBox* condition = frame(this, QStringLiteral("条件選択"), 150, 1530, 3015, 1905);
    const QString labels[] = {QStringLiteral("項目欄："), QStringLiteral("選択Key："), QStringLiteral("条件：")};
    const double labelTop[] = {300, 690, 1080};
    for (int i = 0; i < 3; ++i) {
        auto* l = Label1.Add(i, new QLabel(labels[i], condition));
        placeTwips(l, 90, labelTop[i], 870, 255);
    }
    for (int i = 0; i < 2; ++i) {
        auto* c = Combo1.Add(i, new QComboBox(condition));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        placeTwips(c, 960, i == 0 ? 240 : 1050, 1935, 300);
        // activated comes only from the user's choice, not from setCurrentIndex. Resetting the
        // lists in code therefore doesn't run Combo1_Click, which would untick Check2 again.
        connect(c, &QComboBox::activated, this,
                guardedSlot(name, QStringLiteral("Combo1_Click"), [this, i](int) { Combo1_Click(i); }));
    }
    Text1 = new QLineEdit(condition);
    Text1->setObjectName(QStringLiteral("Text1"));
    placeTwips(Text1, 960, 630, 1935, 330);
    Check2 = new QCheckBox(QStringLiteral("条件選択なし"), condition);
    Check2->setObjectName(QStringLiteral("Check2"));
    placeTwips(Check2, 240, 1410, 1575, 405);
    connect(Check2, &QCheckBox::clicked, this, guardedSlot(name, QStringLiteral("Check2_Click"), [this](bool) { Check2_Click(); }));
    for (int i = 0; i < 2; ++i) {
        // clicked isn't emitted by setChecked, so Check1_Click can set the other box without being
        // called again for it.
        connect(&Check1(i), &QCheckBox::clicked, this,
                guardedSlot(name, QStringLiteral("Check1_Click"), [this, i](bool) { Check1_Click(i); }));
        connect(&Check4(i), &QCheckBox::clicked, this,
                guardedSlot(name, QStringLiteral("Check4_Click"), [this, i](bool) { Check4_Click(i); }));
    }
    const QString buttons[] = {QStringLiteral("Ｏ　Ｋ"), QStringLiteral("ｷｬﾝｾﾙ")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(buttons[i], this));
        placeTwips(b, 6810, 2250 + 660 * i, 1245, 525);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(name, QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));
}

QString SOption1::Operator_Of(int listIndex)
{
    // A combo box without a selection has index -1 and gives an empty operator.
    if (listIndex < 0 || listIndex > 6)
        return {};
    return QString::fromUtf8(Operator_Values[listIndex]);
}

void SOption1::Form_Load()
{
    SOption1_FLG = 1;
    m_ok = false;
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        // Centres the dialog on the main window: widths of 1000 and 600 give left = 500 - 300 =
        // 200. If the main window isn't larger in both directions, the dialog stays where it is.
        const int left = main->width() / 2 - width() / 2, top = main->height() / 2 - height() / 2;
        if (left > 0 && top > 0)
            move(main->mapToGlobal(QPoint(left, top)));
    }
    Check1(0).setChecked(true);
    Check1(1).setChecked(false);
    Check2->setChecked(true);
    fillFields(false);
    Text1->clear();
    Combo1(1).clear();
    for (const char16_t* op : Operators)
        Combo1(1).addItem(QString::fromUtf16(op));
    // Adding the first item to an empty combo box selects it, so the selection and the edit text
    // are cleared after filling.
    Combo1(1).setCurrentIndex(-1);
    Combo1(1).setEditText(QString());
    clearConditions();
}

void SOption1::Form_Unload(int&)
{
    // Closing without OK leaves no condition behind for a later worksheet.
    if (!m_ok)
        clearConditions();
    SOption1_FLG = 0;
}

void SOption1::clearConditions()
{
    Work_Mode.clear();
    Jouken_Koumoku.clear();
    Jouken_Key.clear();
    Jouken_Enzan.clear();
    Bunrui_FLG = {};
    Kaisou_Sele_FLG = 0;
}

// The stored field is dropped along with the list, because a field of one table may not exist in
// the other. The operator and the key text stay.
void SOption1::fillFields(bool timber)
{
    QComboBox& c = Combo1(0);
    c.clear();
    c.setEditText(QString());
    Jouken_Koumoku.clear();
    c.addItems(timber ? Main003Jouken::Zaiseki_Fields() : Main003Jouken::Sekisan_Fields());
    c.setCurrentIndex(-1);
    c.setEditText(QString());
}

void SOption1::Check1_Click(int Index)
{
    // The two boxes act as a pair of option buttons.
    const bool ticked = Check1(Index).isChecked();
    const int other = 1 - Index;
    // Unticking a box ticks the other one, so exactly one table is chosen at any time.
    Check1(other).setChecked(!ticked);
    const bool timber = Check1(1).isChecked();
    fillFields(timber);
}

void SOption1::Check2_Click()
{
    // Only ticking the box clears the value condition. The variables are emptied together with the
    // controls, because Combo1_Click has already stored the choices there and OK would otherwise
    // still use them.
    if (!Check2->isChecked())
        return;
    for (int i = 0; i < 2; ++i) {
        Combo1(i).setCurrentIndex(-1);
        Combo1(i).setEditText(QString());
    }
    Text1->clear();
    Jouken_Koumoku.clear();
    Jouken_Key.clear();
    Jouken_Enzan.clear();
}

void SOption1::Check4_Click(int)
{
    // The second box only refines the first, so it can't stay ticked without it.
    if (!Check4(0).isChecked())
        Check4(1).setChecked(false);
}

void SOption1::Combo1_Click(int Index)
{
    Check2->setChecked(false);
    if (Index == 0) {
        Jouken_Koumoku = ob::rt::Trim(Combo1(0).currentText());
    } else {
        const QString op = Operator_Of(Combo1(1).currentIndex());
        // An index outside the list leaves the operator stored before.
        if (!op.isEmpty())
            Jouken_Enzan = op;
    }
}

void SOption1::Command1_Click(int Index)
{
    if (Index == 1) {
        clearConditions();
        Unload();
        return;
    }
    const bool timber = !Check1(0).isChecked();
    // This check comes before anything is stored, so a refused key leaves the flags below
    // untouched while the dialog stays open.
    if (!Jouken_Enzan.isEmpty() && Main003Jouken::Is_Number_Field(Jouken_Koumoku, timber)) {
        // A number field's key is a number: one that is no number, or too
        // large, is told and the dialog stays open.
        const Number_Input::Reading key = Number_Input::Read(ob::rt::Trim(Text1->text()), Number_Input::Range::Double,
                                                             Number_Input::Exponent::Read);
        if (!key.ok()) {
            MsgBox(Number_Input::Cell_Message(key, QStringLiteral("選択Key")), Buttons::OK, QStringLiteral("注　意"));
            Text1->setFocus();
            return;
        }
    }
    Work_Mode = timber ? QStringLiteral("zaiseki") : QStringLiteral("sekisan");
    if (!Jouken_Enzan.isEmpty()) {
        const QString key = ob::rt::Trim(Text1->text());
        if (!key.isEmpty())
            Jouken_Key = key;
        // An operator without a field is dropped; the empty operator is what makes Keep_Sekisan
        // and Keep_Zaiseki skip the value condition.
        if (Jouken_Koumoku.isEmpty())
            Jouken_Enzan.clear();
    }
    // Flags are only set here, never reset; they rely on Form_Load having cleared them. They are
    // stored for the timber table too, where Keep_Zaiseki doesn't look at them.
    for (int i = 0; i < 4; ++i)
        if (Check3(i).isChecked())
            Bunrui_FLG[size_t(i)] = 1;
    if (Check4(0).isChecked()) {
        Kaisou_Sele_FLG = 1;
        if (Check4(1).isChecked())
            Kaisou_Sele_FLG = 2;
    }
    // Must be set before Unload, or Form_Unload would clear the conditions just stored and the
    // worksheet would open unfiltered.
    m_ok = true;
    Unload();
    if (Open_Worksheet)
        Open_Worksheet();
}
