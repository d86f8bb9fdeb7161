/*
 * Lets the user create, re-code and delete unit-price masters in three modal dialogs that share
 * the index recordset RS_Index. The constructors build the controls and connect them to the click
 * handlers; Form_Load then sets the starting state and fills the lists from the index. Button 0 of
 * Command1 does the work of its dialog and button 1 closes it. Creating and deleting go through
 * MastDB, while a change of codes edits the index row directly. After a creation the databases are
 * closed and reopened before the list is read again.
 */
#include "MastDialogs.h"

#include "Declare1.h"
#include "File1.h"
#include "MainWindowServices.h"
#include "MastDB.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "dao/Dao.h"
#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "runtime/text.h"

#include <QGroupBox>
#include <QLabel>

using namespace Declare1;
using ob::forms::Answer;
using ob::forms::Buttons;
using ob::forms::MsgBox;
using ob::forms::placeTwips;

namespace {

const QString Caution = QStringLiteral("注　意");

// The object name matters: NewMast1::Form_Load finds the labels it colours by that name. Position
// and size are in twips, and the parent widget owns the label.
QLabel* Label(QWidget* parent, const QString& name, const QString& text, double l, double t, double w, double h,
              bool framed = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    if (framed) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
    }
    placeTwips(label, l, t, w, h);
    return label;
}

QGroupBox* Frame(QWidget* parent, const QString& caption, double l, double t, double w, double h)
{
    auto* f = new QGroupBox(caption, parent);
    placeTwips(f, l, t, w, h);
    return f;
}

void Fill_Codes(QComboBox& box)
{
    // Clearing first lets a box be filled again without doubling its items, which would break the
    // match between position and code.
    box.clear();
    box.addItems(MastDB::Price_Code_Items());
}

void Recaption_Master_Buttons()
{
    // Without a main window there are no captions to renew.
    if (MDIForm1* m = MDIForm1::instance())
        m->Set_Caption_To_Command4();
}

// The code lists of a master: the cost and the purchase-cost column.
void Code_Lists(QWidget* frame, ob::forms::ControlArray<QComboBox>& combos, const QString& name0, const QString& name1)
{
    const std::array<QString, 2> heads{name0, name1};
    for (int k = 0; k < 2; ++k) {
        // List 0 is the cost column on the left, list 1 the purchase cost on the right; the same k
        // reaches the click handlers as Index. The label before each box starts 60 twips left of
        // its heading, at 210 and 2670.
        const double x = k == 0 ? 270 : 2730;
        Label(frame, QStringLiteral("Label3(%1)").arg(k), heads[size_t(k)], x, 300, 2295, 285, true);
        Label(frame, QStringLiteral("Label5(%1)").arg(k), QStringLiteral("マスター："), x - 60, 630, 900, 195);
        auto* box = combos.Add(k, new QComboBox(frame));
        box->setEditable(true);
        placeTwips(box, k == 0 ? 1110 : 3570, 570, 1455, 300);
    }
    Label(frame, QStringLiteral("Label4"),
          QStringLiteral("マスターのデータを見積の内訳明細へコピーする場合、内訳明細の「原価欄」及び「仕入原価欄」に対し、"
                         "マスターのどの原価項目からコピーするか、それぞれ選択して下さい。"),
          330, 1020, 4845, 840);
}

} // namespace

// ---- NewMast1 --------------------------------------------------------------------------

NewMast1::NewMast1(QWidget* parent) : ob::forms::Form(QStringLiteral("NewMast1"), parent)
{
    using ob::forms::guardedSlot;
    SetCaption(QStringLiteral("新規マスターの作成"));
    resize(ob::forms::twipsToPixels(9270), ob::forms::twipsToPixels(4065));
    SetBorderStyle(BorderStyle::FixedDialog);
    Label(this, QStringLiteral("Label2"), QStringLiteral("作成する単価表マスターの名称を入力し、単価表のタイプを選択して下さい。"),
          210, 120, 6900, 330);
    Label(this, QStringLiteral("Label1"), QStringLiteral("マスター名称"), 180, 660, 1635, 315, true);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The box takes more than the 15 characters that Name_Refusal accepts, so a name that is too
    // long gets a message instead of being cut off unnoticed at 15, and blanks around a name still
    // have room until they are trimmed.
    Text1->setMaxLength(30);
    placeTwips(Text1, 1830, 660, 3555, 315);
    QGroupBox* kinds = Frame(this, QStringLiteral("単価表のタイプ"), 150, 1200, 3285, 645);
    const std::array<QString, 2> kindNames{QStringLiteral("標準タイプ"), QStringLiteral("材積タイプ")};
    for (int k = 0; k < 2; ++k) {
        auto* b = Check1.Add(k, new QCheckBox(kindNames[size_t(k)], kinds));
        placeTwips(b, k == 0 ? 210 : 1590, 180, 1300, 300);
        // The clicked signal comes from the user's click and not from setChecked, so the calls in
        // Form_Load and Check1_Click do not lead back here.
        connect(b, &QCheckBox::clicked, this, guardedSlot(Name(), QStringLiteral("Check1_Click"), [this, k](bool) { Check1_Click(k); }));
    }
    QGroupBox* codes = Frame(this, QStringLiteral("内訳明細への自動入力項目"), 150, 1980, 5295, 1905);
    Code_Lists(codes, Combo1, QStringLiteral("内訳明細：原価欄"), QStringLiteral("内訳明細：仕入原価欄"));
    for (int k = 0; k < 2; ++k)
        connect(&Combo1(k), qOverload<int>(&QComboBox::activated), this,
                guardedSlot(Name(), QStringLiteral("Combo1_Click"), [this, k](int item) { Combo1_Click(k, item); }));
    VSFlexGrid1 = new ob::grid::FlexGrid(this);
    VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
    placeTwips(VSFlexGrid1, 5730, 450, 3345, 2055);
    // The indexes 2 and 3 are the ones Command2_Click tests and Form_Load names in its colour
    // list, so all three places have to agree.
    const std::array<std::pair<int, QString>, 2> moves{{{2, QStringLiteral("先頭")}, {3, QStringLiteral("最後")}}};
    for (const auto& [i, text] : moves) {
        auto* b = Command2.Add(i, new QPushButton(text, this));
        placeTwips(b, i == 2 ? 7410 : 8250, 2520, 825, 285);
        // The capture is written i = i because a structured binding cannot be captured by its
        // plain name in C++17.
        connect(b, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command2_Click"), [this, i = i](bool) { Command2_Click(i); }));
    }
    const std::array<QString, 2> commands{QStringLiteral("作　成"), QStringLiteral("閉じる")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(commands[size_t(i)], this));
        placeTwips(b, i == 0 ? 5850 : 7530, 3060, 1485, 525);
        connect(b, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i](bool) { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));
}

// Starts with the standard type, cost code 0 and purchase code 3. Set_vsF1_Mast_List must run
// before Set_Mast_List_Data, because it sizes the rows that the second one writes into.
void NewMast1::Form_Load()
{
    VSFlexGrid1->SetRowHeightMin(300);
    NewMast1_FLG = 1;
    Main_Window::Centre_Over_Main(*this);
    for (int k = 0; k < 2; ++k)
        Fill_Codes(Combo1(k));
    Combo1(0).setCurrentIndex(MastDB::Code_Genka1);
    Combo1(1).setCurrentIndex(MastDB::Code_Shiire);
    // setCurrentIndex does not send activated, so Combo1_Click does not run for the two presets
    // and the fields that Create_Master passes on are set here as well.
    Sele_Genka = MastDB::Code_Genka1;
    Sele_Shiire = MastDB::Code_Shiire;
    Check1(0).setChecked(true);
    Check1(1).setChecked(false);
    Set_vsF1_Mast_List();
    Set_Mast_List_Data();
    // The dialog's own colours under every coloured theme; Windows colours keep the defaults.
    if (Color_No != QLatin1String("4")) {
        const QColor c1(156, 206, 206), c2(206, 206, 255);
        for (QGroupBox* f : findChildren<QGroupBox*>())
            ob::forms::SetBackColor(f, c1);
        // The widgets are looked up by object name, and a name that no child carries is passed
        // over. Renaming a control therefore loses its colour without any error.
        for (const char* n : {"Command1(0)", "Command1(1)", "Command2(2)", "Command2(3)", "Check1(0)", "Check1(1)",
                              "Label4", "Label5(0)", "Label5(1)"})
            if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(n)))
                ob::forms::SetBackColor(w, c1);
        for (const char* n : {"Label1", "Label3(0)", "Label3(1)"})
            if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(n)))
                ob::forms::SetBackColor(w, c2);
    }
}

// Form_Load sets the flag to 1 and this sets it back, so the two must stay paired for the flag to
// tell whether the dialog is loaded.
void NewMast1::Form_Unload(int& Cancel)
{
    Cancel = 0;
    NewMast1_FLG = 0;
}

// Gives the other box the opposite state, so that one type is chosen at a time. Clicking the
// ticked box 0 unticks it and ticks box 1: the user cannot leave both empty.
void NewMast1::Check1_Click(int Index)
{
    Check1(1 - Index).setChecked(!Check1(Index).isChecked());
}

void NewMast1::Combo1_Click(int Index, int item)
{
    (Index == 0 ? Sele_Genka : Sele_Shiire) = item;
}

void NewMast1::Command1_Click(int Index)
{
    if (Index == 0)
        Create_Master();
    else
        Unload();
}

void NewMast1::Command2_Click(int Index)
{
    ob::grid::FlexGrid& g = *VSFlexGrid1;
    // Row 0 is the heading, so with fewer than two rows there is no master to go to.
    if (g.Rows() < 2)
        return;
    // With 5 masters the grid has 6 rows: button 2 goes to row 1 and button 3 to row 5.
    const int r = Index == 2 ? 1 : g.Rows() - 1;
    g.Select(r, 1);
    g.ShowCell(r, 1);
}

// Hands the trimmed name to MastDB::Name_Refusal and shows the text it returns, if there is one.
// The check walks RS_Index, so the current row is not kept.
void NewMast1::Check_Mast_Name_RTN(int& Err_FLG)
{
    Err_FLG = 0;
    const QString name = ob::rt::Trim(Text1->text());
    // The trimmed name replaces what was typed. Text that trims to nothing stays in the box and is
    // refused as empty.
    if (!name.isEmpty())
        Text1->setText(name);
    const QString refusal = MastDB::Name_Refusal(name, DB_Tanka, RS_Index);
    if (refusal.isEmpty())
        return;
    MsgBox(refusal, Buttons::OK, Caution);
    Err_FLG = 1;
}

// Checks the name, creates the master, then renews the connections, the list and the main window's
// buttons in that order. A refused name or a database error returns early with the text still in
// the box, so the user can correct it and try again.
void NewMast1::Create_Master()
{
    int Err_FLG = 0;
    Check_Mast_Name_RTN(Err_FLG);
    if (Err_FLG != 0)
        return;
    const QString name = ob::rt::Trim(Text1->text());
    try {
        // Standard not ticked means the timber layout, as Check1_Click keeps the two boxes
        // opposite.
        MastDB::Create_Master(DB_Tanka, RS_Index, name, !Check1(0).isChecked(), Sele_Genka, Sele_Shiire);
    } catch (const ob::dao::DaoError& e) {
        MsgBox(QStringLiteral("マスター ") + name + QStringLiteral(" を作成できませんでした。\n") + e.description(),
               Buttons::OK, Caution, ob::forms::Icon::Exclamation);
        return;
    }
    Mast_Name = name;
    // Both databases afresh: every reader sees the new master.
    File1::DB_Close_RTN();
    ob::forms::DoEvents();
    File1::DB_Open_RTN();
    // The grid is rebuilt only after the reopening, because both steps read RS_Index, and the row
    // count has changed by the new master.
    Set_vsF1_Mast_List();
    Set_Mast_List_Data();
    Recaption_Master_Buttons();
    Text1->clear();
    MsgBox(QStringLiteral("マスター ") + name + QStringLiteral(" を作成しました。"), Buttons::OK, QString());
}

void NewMast1::Set_vsF1_Mast_List()
{
    ob::grid::FlexGrid& g = *VSFlexGrid1;
    g.Clear();
    // A recordset that is not open counts as empty, which leaves just the heading row.
    const int n = RS_Index.isOpen() ? RS_Index.recordCount() : 0;
    g.SetRows(n + 1);
    g.SetCols(2);
    g.SetBackColorAlternate(ob::forms::bgr(0xFFFFC0));
    g.SetColWidth(0, 600);
    g.SetColWidth(1, 3000);
    g.SetExtendLastCol(true);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    g.SetTextMatrix(0, 0, QString());
    g.SetTextMatrix(0, 1, QStringLiteral("マスター"));
    g.SetFixedAlignment(1, ob::grid::AlignCenterCenter);
    for (int r = 1; r <= n; ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
    ob::forms::DoEvents();
    // With no masters there is no row 1 to select.
    if (g.Rows() > 1)
        g.Select(1, 1);
}

void NewMast1::Set_Mast_List_Data()
{
    const QStringList names = MastDB::Index_Names(RS_Index);
    // Name i goes into row i + 1, below the heading. The second test stops at the end of the grid
    // should there be more names than rows.
    for (int i = 0; i < names.size() && i + 1 < VSFlexGrid1->Rows(); ++i)
        VSFlexGrid1->SetTextMatrix(i + 1, 1, names[i]);
}

// ---- ChaMast1 ---------------------------------------------------------------------------

ChaMast1::ChaMast1(QWidget* parent) : ob::forms::Form(QStringLiteral("ChaMast1"), parent)
{
    using ob::forms::guardedSlot;
    SetCaption(QStringLiteral("マスター選択項目の変更"));
    resize(ob::forms::twipsToPixels(7560), ob::forms::twipsToPixels(3225));
    SetBorderStyle(BorderStyle::FixedDialog);
    Label(this, QStringLiteral("Label1"), QStringLiteral("変更するマスター"), 180, 270, 3825, 285, true);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    placeTwips(Combo1, 180, 540, 3825, 300);
    // Choosing an entry shows its codes at once. For a name that is merely typed, Command1_Click
    // does this at the first press.
    connect(Combo1, qOverload<int>(&QComboBox::activated), this,
            guardedSlot(Name(), QStringLiteral("Combo1_Click"), [this](int) { Combo1_Click(); }));
    QGroupBox* codes = Frame(this, QStringLiteral("内訳明細への自動入力項目"), 150, 1110, 5295, 1905);
    Code_Lists(codes, Combo2, QStringLiteral("内訳明細：原価欄"), QStringLiteral("内訳明細：仕入原価欄"));
    for (int k = 0; k < 2; ++k)
        connect(&Combo2(k), qOverload<int>(&QComboBox::activated), this,
                guardedSlot(Name(), QStringLiteral("Combo2_Click"), [this, k](int item) { Combo2_Click(k, item); }));
    const std::array<QString, 2> commands{QStringLiteral("変　　更"), QStringLiteral("閉じる")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(commands[size_t(i)], this));
        placeTwips(b, 5790, i == 0 ? 1710 : 2460, 1545, 525);
        connect(b, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i](bool) { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));
}

void ChaMast1::Form_Load()
{
    ChaMast1_FLG = 1;
    Main_Window::Centre_Over_Main(*this);
    Genka_Code = Shiire_Code = 0;
    const QStringList names = MastDB::Index_Names(RS_Index);
    // Without masters the boxes are left as the constructor made them, with no names and no codes
    // to choose.
    if (names.isEmpty())
        return;
    Combo1->clear();
    Combo1->addItems(names);
    // Filling an empty box makes its first entry current. The selection is taken back so that no
    // master appears chosen before the user picks one.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    for (int k = 0; k < 2; ++k) {
        Fill_Codes(Combo2(k));
        Combo2(k).setCurrentIndex(-1);
    }
}

void ChaMast1::Form_Unload(int& Cancel)
{
    Cancel = 0;
    ChaMast1_FLG = 0;
}

// Searches the index and reads the codes from the row the search has left current, so nothing may
// move RS_Index in between. On success m_shown remembers the name, which is what allows
// Command1_Click to store.
bool ChaMast1::Show_Codes(const QString& name)
{
    int found = 0;
    File1::Find_Index_TBL(name, found);
    if (found != 1) {
        MsgBox(QStringLiteral("該当するマスターファイルが有りません。"), Buttons::OK, Caution);
        Combo1->setEditText(QString());
        Genka_Code = Shiire_Code = MastDB::Code_None;
        // Forgetting the name makes the next press of the change button look up its master again
        // instead of storing.
        m_shown.clear();
        return false;
    }
    // Shown_Code brings every stored value into 0 to 4, so it is also a valid position in the code
    // lists: a stored 7 selects item 4.
    Genka_Code = MastDB::Shown_Code(RS_Index[QStringLiteral("原価_FLG")].value());
    Shiire_Code = MastDB::Shown_Code(RS_Index[QStringLiteral("仕入原価_FLG")].value());
    Combo2(0).setCurrentIndex(Genka_Code);
    Combo2(1).setCurrentIndex(Shiire_Code);
    m_shown = name;
    return true;
}

void ChaMast1::Combo1_Click()
{
    const QString name = ob::rt::Trim(Combo1->currentText());
    if (!name.isEmpty())
        Show_Codes(name);
}

void ChaMast1::Combo2_Click(int Index, int item)
{
    // The boxes are editable, and Enter on a typed text can append it as a new item at position 5.
    // The test keeps such a position from becoming a code.
    if (item >= 0 && item <= 4)
        (Index == 0 ? Genka_Code : Shiire_Code) = item;
}

// Stores the codes only for the master whose codes are on show. With master A shown and B typed,
// the first press shows the codes of B and the second one stores them, so the codes of A are not
// written into B.
void ChaMast1::Command1_Click(int Index)
{
    if (Index == 1) {
        Unload();
        return;
    }
    const QString name = ob::rt::Trim(Combo1->currentText());
    if (name.isEmpty())
        return;
    // A name typed without choosing it: its codes are shown first, and the
    // user changes them from there.
    if (name != m_shown) {
        Show_Codes(name);
        return;
    }
    // edit works on the current row, and the recordset may have moved since the codes were shown.
    // The search makes the right row current again; if it is gone, Show_Codes gives the message
    // and resets the state.
    int found = 0;
    File1::Find_Index_TBL(name, found);
    if (found != 1) {
        Show_Codes(name);
        return;
    }
    try {
        RS_Index.edit();
        RS_Index[QStringLiteral("原価_FLG")].setValue(Genka_Code);
        RS_Index[QStringLiteral("仕入原価_FLG")].setValue(Shiire_Code);
        RS_Index.update();
    } catch (const ob::dao::DaoError& e) {
        // A failure in setValue or update can leave the row in edit; the edit is cancelled so that
        // the shared recordset is not left half changed.
        if (RS_Index.editMode() != ob::dao::Recordset::EditMode::None)
            RS_Index.cancelUpdate();
        MsgBox(QStringLiteral("更新できませんでした。\n") + e.description(), Buttons::OK, Caution, ob::forms::Icon::Exclamation);
        return;
    }
    MsgBox(QStringLiteral("更新しました。"), Buttons::OK, Caution);
}

// ---- DelMast1 ------------------------------------------------------------------------------

DelMast1::DelMast1(QWidget* parent) : ob::forms::Form(QStringLiteral("DelMast1"), parent)
{
    using ob::forms::guardedSlot;
    SetCaption(QStringLiteral("マスター削除"));
    resize(ob::forms::twipsToPixels(4815), ob::forms::twipsToPixels(2100));
    SetBorderStyle(BorderStyle::FixedDialog);
    Label(this, QStringLiteral("Label1"), QStringLiteral("削除するマスター"), 390, 330, 3885, 315, true);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    placeTwips(Combo1, 390, 660, 3885, 300);
    connect(Combo1, qOverload<int>(&QComboBox::activated), this,
            guardedSlot(Name(), QStringLiteral("Combo1_Click"), [this](int item) { Combo1_Choose(item); }));
    connect(Combo1, &QComboBox::editTextChanged, this,
            guardedSlot(Name(), QStringLiteral("Combo1_Change"), [this](const QString& text) {
                // Text that differs from the chosen entry withdraws the choice, so the delete
                // button does not act on a master whose name is no longer in the box.
                if (m_chosen >= 0 && text != Combo1->itemText(m_chosen))
                    m_chosen = -1;
            }));
    const std::array<QString, 2> commands{QStringLiteral("削　　除"), QStringLiteral("閉じる")};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(commands[size_t(i)], this));
        placeTwips(b, i == 0 ? 390 : 2580, 1290, 1695, 525);
        connect(b, &QPushButton::clicked, this, guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i](bool) { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));
}

void DelMast1::Form_Load()
{
    Main_Window::Centre_Over_Main(*this);
    DelMast1_FLG = 1;
    Fill_List();
}

void DelMast1::Form_Unload(int& Cancel)
{
    Cancel = 0;
    DelMast1_FLG = 0;
}

// Also runs after a deletion, when the old positions no longer fit the list. m_chosen is reset
// last, because clearing and filling the box can send text changes to the handler that reads it.
void DelMast1::Fill_List()
{
    Combo1->clear();
    Combo1->addItems(MastDB::Index_Names(RS_Index));
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    m_chosen = -1;
}

void DelMast1::Combo1_Choose(int item)
{
    // A position outside the list counts as no choice.
    m_chosen = item >= 0 && item < Combo1->count() ? item : -1;
    if (m_chosen >= 0) {
        Combo1->setCurrentIndex(m_chosen);
        // Set once more because selecting the entry can run the text handler, which is able to
        // clear m_chosen.
        m_chosen = item;
    }
}

// Deletes the chosen master after the user has confirmed it. Any answer but OK, and any database
// error, returns before the list is refilled, so the choice stays as it was.
void DelMast1::Command1_Click(int Index)
{
    if (Index == 1) {
        Unload();
        return;
    }
    // The name comes from the list entry and not from the typed text. Without a choice it is
    // empty, and the press merely blanks the box.
    m_name = m_chosen >= 0 ? Combo1->itemText(m_chosen) : QString();
    if (m_name.isEmpty()) {
        Combo1->setEditText(QString());
        return;
    }
    Combo1->setEditText(m_name);
    if (MsgBox(QStringLiteral("マスターファイル(") + m_name + QStringLiteral(")を削除します。"), Buttons::OKCancel, Caution)
        != Answer::OK)
        return;
    try {
        MastDB::Drop_Master(DB_Tanka, RS_Index, ob::rt::Trim(m_name));
    } catch (const ob::dao::DaoError& e) {
        MsgBox(QStringLiteral("マスターファイル(") + m_name + QStringLiteral(")を削除できませんでした。\n") + e.description(),
               Buttons::OK, Caution, ob::forms::Icon::Exclamation);
        return;
    }
    // Reached only when the deletion went through, so the captions and the list are read from the
    // changed index.
    Recaption_Master_Buttons();
    Fill_List();
}

// ---- Names the main window calls -----------------------------------------------------------

namespace Mast_Dialogs {

// Each call builds its dialog anew on the stack and destroys it when ShowModal returns, so no
// choice or code carries over to the next opening. The main window is looked up at the call, not
// at registration.
void Register_Routines()
{
    using Args = const QVariantList&;
    Routines::RegisterVoid(Routine_Names::NewMast1_ShowModal, [](Args) {
        NewMast1 dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
    Routines::RegisterVoid(Routine_Names::ChaMast1_ShowModal, [](Args) {
        ChaMast1 dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
    Routines::RegisterVoid(Routine_Names::DelMast1_ShowModal, [](Args) {
        DelMast1 dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
}

} // namespace Mast_Dialogs
