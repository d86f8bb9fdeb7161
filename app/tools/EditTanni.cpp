/*
 * Edits one of two text lists, units or grades, in a numbered grid and stores it to its file and
 * to the lists in Declare1. Two check boxes act as an exclusive pair and set mode_, which decides
 * the list that is loaded and saved; while it is empty, nothing can be saved. Typed text lives in
 * the grid alone until UpDate_RTN has checked it, written the file and then replaced the list in
 * memory. After a successful save the window returns to its state with no list chosen.
 */
#include "EditTanni.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "Modu1.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "SaveFailure.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Controls.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "ime/Ime.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

using namespace ob::forms;

namespace Tanni_Lists {

// Number of consecutive empty rows that marks the end of the data; shorter gaps belong to the
// list.
constexpr int Empty_Run = 20;

// Returns the first row of the first run of twenty empty rows, which is one past the last row to
// store. With rows 1, 2 and 4 filled, the gap at row 3 is reset by row 4, the run reaches twenty
// at row 24, and 24 - 20 + 1 gives 5. Text below such a run is not included.
int End_Row(const QStringList& cells)
{
    int empty = 0;
    for (int row = 1;; ++row) {
        // Rows beyond the list count as empty, so the loop ends even when all cells are filled.
        // The size test must come first to keep the index in range.
        const bool isEmpty = row > cells.size() || cells[row - 1].isEmpty();
        empty = isEmpty ? empty + 1 : 0;
        if (empty == Empty_Run)
            return row - Empty_Run + 1;
    }
}

// Returns the message for the first rule broken, or an empty string when the cells can be stored.
// The end argument comes from End_Row, so end - 1 is the number of rows to store, gaps included.
QString Refusal(const QStringList& cells, int end)
{
    if (end <= 1)
        return QStringLiteral("データが有りません。");
    if (end - 1 > int(Declare1::List_Size))
        return QStringLiteral("１００件を越えるデータは保存できません。");
    // Each entry is written between quotation marks, so one inside the text would break the field.
    // The message counts from 1 to match the row number shown in the grid.
    for (int r = 0; r < end - 1 && r < cells.size(); ++r)
        if (cells[r].contains(u'"'))
            return QStringLiteral("%1 行目：単位・等級に「\"」は使えません。").arg(r + 1);
    return {};
}

} // namespace Tanni_Lists

EditTanni::EditTanni(QWidget* parent) : Form(QStringLiteral("EditTanni"), parent)
{
    SetCaption(QStringLiteral("単位・等級"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetBorderStyle(BorderStyle::FixedDialog);
    setFixedSize(twipsToPixels(6735), twipsToPixels(3195));
    VSFlexGrid1 = new ob::grid::FlexGrid(this);
    VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
    placeTwips(VSFlexGrid1, 0, 0, 3885, 3195);
    Frame1 = new QGroupBox(this);
    placeTwips(Frame1, 4080, 120, 2415, 1095);
    const char16_t* lists[] = {u"明細単位", u"材積等級"};
    // Index 0 is the unit list and index 1 the grade list; Check1_Click relies on this order.
    for (int i = 0; i < 2; ++i) {
        auto* c = Check1.Add(i, new QCheckBox(QString::fromUtf16(lists[i]), Frame1));
        placeTwips(c, 240, 240 + i * 420, 1935, 315);
        connect(c, &QCheckBox::clicked, this,
                guardedSlot(Name(), QStringLiteral("Check1_Click"), [this, i] { Check1_Click(i); }));
    }
    const char16_t* buttons[] = {u"更　新", u"閉じる"};
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(QString::fromUtf16(buttons[i]), this));
        placeTwips(b, 4320, 1560 + i * 600, 1935, 495);
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
    }
    SetCancelButton(&Command1(1));
    connect(VSFlexGrid1, &ob::grid::FlexGrid::BeforeEdit, this,
            guardedSlot(Name(), QStringLiteral("VSFlexGrid1_BeforeEdit"), [this](int, int Col, bool& Cancel) {
                // Column 0 holds the row numbers and must not be edited, so an edit in any column
                // but 1 is cancelled.
                if (Col != 1)
                    Cancel = true;
                else
                    List_Column_RTN();
            }));
    connect(VSFlexGrid1, &ob::grid::FlexGrid::Click, this,
            guardedSlot(Name(), QStringLiteral("VSFlexGrid1_Click"), [this] {
                if (VSFlexGrid1->Col() == 1)
                    VSFlexGrid1->EditCell();
            }));
    connect(VSFlexGrid1, &ob::grid::FlexGrid::GotFocus, this,
            guardedSlot(Name(), QStringLiteral("VSFlexGrid1_GotFocus"), [this] {
                const int r = VSFlexGrid1->Row();
                if (r != 0)
                    VSFlexGrid1->SetTextMatrix(r, 0, QString::number(r));
            }));
    connect(VSFlexGrid1, &ob::grid::FlexGrid::RowColChange, this,
            guardedSlot(Name(), QStringLiteral("VSFlexGrid1_RowColChange"), [this] { VSFlexGrid1_RowColChange(); }));
    // The whole list selected: every row takes the header row's height.
    connect(VSFlexGrid1, &ob::grid::FlexGrid::SelChange, this,
            guardedSlot(Name(), QStringLiteral("VSFlexGrid1_SelChange"), [this] {
                ob::grid::FlexGrid& g = *VSFlexGrid1;
                if (g.Row() == 1 && g.RowSel() == g.Rows() - 1)
                    g.SetRowHeight(-1, g.RowHeight(0));
            }));
}

// The list column takes typing, in the input method the first IME switch asks for.
void EditTanni::List_Column_RTN()
{
    VSFlexGrid1->SetEditable(true);
    ob::ime::ImeOpen(VSFlexGrid1, Declare1::IME_OFF_FLG1 == 0);
}

void EditTanni::VSFlexGrid1_RowColChange()
{
    // Stops cell changes during closing from touching the grid or the input method.
    if (unloadFlag_ == 1)
        return;
    ob::grid::FlexGrid& g = *VSFlexGrid1;
    // The input method is closed on every move and reopened only through List_Column_RTN, so a
    // setting from the list column does not carry over to the number column.
    if (ob::ime::ImeIsOpen(&g))
        ob::ime::ImeOpen(&g, false);
    const int r = g.Row();
    // Rewrites the row number in column 0; the header row keeps an empty cell there.
    g.SetTextMatrix(r, 0, r == 0 ? QString() : QString::number(r));
    if (g.Col() == 1)
        List_Column_RTN();
}

void EditTanni::Form_Load()
{
    VSFlexGrid1->SetRowHeightMin(300);
    Declare1::EditTanni_FLG = 1;
    unloadFlag_ = 0;
    // No list is chosen at opening: the grid shows numbered empty rows, and the update button does
    // nothing until a box is clicked.
    mode_.clear();
    Modu1::IME_Flag_Clear_RTN();
    centreOverOwner(this);
    Set_vsF1_RTN();
    // The window's own colours under every coloured theme; Windows colours keep the defaults.
    if (Declare1::Color_No != QLatin1String("4")) {
        const QColor c(156, 206, 206);
        SetBackColor(Frame1, c);
        Command1.ForEach([&](int, QPushButton& b) { SetBackColor(&b, c); });
        Check1.ForEach([&](int, QCheckBox& b) { SetBackColor(&b, c); });
    }
}

void EditTanni::Form_Resize()
{
    // Skips resizing when hardly any inner height is left. Only the height follows the window; the
    // grid's own width is converted back to twips and reused.
    if (ScaleHeight() > 3)
        placeTwips(VSFlexGrid1, 0, 0, pixelsToTwips(VSFlexGrid1->width()), ScaleHeight());
}

void EditTanni::Form_Unload(int&)
{
    unloadFlag_ = 1;
    Declare1::EditTanni_FLG = 0;
}

void EditTanni::Set_vsF1_RTN()
{
    ob::grid::FlexGrid& g = *VSFlexGrid1;
    // Shrinking to a single cell before growing again discards the old texts. Switching lists and
    // clearing after a save both depend on this.
    g.SetRows(1);
    g.SetCols(1);
    // One row for each possible entry plus the header row.
    g.SetRows(int(Declare1::List_Size) + 1);
    g.SetCols(2);
    g.SetColWidth(0, 600);
    g.SetColWidth(1, 3000);
    g.SetTextMatrix(0, 1, QStringLiteral("単位・等級"));
    g.SetFixedAlignment(1, 4);
    g.SetBackColorAlternate(QColor(192, 255, 255));
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    g.SetEditable(true);
    for (int r = 1; r < g.Rows(); ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
}

// Copies the list chosen by mode_ into column 1, entry i going to row i + 1. It writes only the
// rows it has entries for, so leftovers of a longer list must be removed by Set_vsF1_RTN
// beforehand.
void EditTanni::Set_Data_RTN()
{
    const bool tanni = mode_ == QLatin1String("tanni");
    const auto& list = tanni ? Declare1::Tanni_List : Declare1::Toukyu_List;
    // The count variable holds the index of the last entry, not the number of entries: five
    // entries give 4, hence the <= in the loop. The size test also bounds it by the list itself.
    const int count = tanni ? Declare1::Tanni_Count : Declare1::Toukyu_Count;
    for (int i = 0; i <= count && i < int(list.size()); ++i)
        VSFlexGrid1->SetTextMatrix(i + 1, 1, ob::rt::Trim(list[i]));
}

void EditTanni::Check1_Click(int Index)
{
    // Ignores a call made while the code itself is changing the boxes.
    if (checkFlag_ == 1)
        return;
    {
        ScopedFlag busy(checkFlag_);
        // Qt has already toggled the clicked box at this point, so the other one gets the opposite
        // state. Clicking the ticked box therefore unticks it and switches to the other list.
        Check1(1 - Index).setChecked(!Check1(Index).isChecked());
    }
    if (Check1(0).isChecked()) {
        // Coming from the other list, the grid is rebuilt first, which drops edits not yet saved.
        // With mode_ still empty the grid is already blank.
        if (mode_ == QLatin1String("toukyu"))
            Set_vsF1_RTN();
        mode_ = QStringLiteral("tanni");
    } else {
        if (mode_ == QLatin1String("tanni"))
            Set_vsF1_RTN();
        mode_ = QStringLiteral("toukyu");
    }
    Set_Data_RTN();
    VSFlexGrid1->setFocus();
}

void EditTanni::UpDate_RTN()
{
    if (mode_.isEmpty())
        return;
    QStringList cells;
    // Starts below the header, so cells[0] is grid row 1.
    for (int r = 1; r < VSFlexGrid1->Rows(); ++r)
        cells << VSFlexGrid1->TextMatrix(r, 1);
    const int end = Tanni_Lists::End_Row(cells);
    if (const QString refusal = Tanni_Lists::Refusal(cells, end); !refusal.isEmpty()) {
        MsgBox(refusal, Buttons::OK, QStringLiteral("注　意"));
        return;
    }
    const bool tanni = mode_ == QLatin1String("tanni");
    ob::rt::SeqWriter w;
    // Gaps inside the data are written as empty entries, so later entries keep their positions.
    for (int r = 0; r < end - 1; ++r)
        w.writeQuoted(cells.value(r));
    Declare1::File_Set files;
    files.texts.emplace_back(tanni ? Declare1::Tanni_File : Declare1::Toukyu_File, w.text());
    const QString what = tanni ? QStringLiteral("単位ファイルを保存できませんでした。") : QStringLiteral("等級ファイルを保存できませんでした。");
    if (!Save_Failure::Stored_Or_Told(Save_Failure::Of_Files(what, files)))
        return;   // the old file and the list in use stay
    auto& list = tanni ? Declare1::Tanni_List : Declare1::Toukyu_List;
    // Clears the whole list first, so entries of a longer old list do not remain behind the new
    // ones. With end at 5, indexes 0 to 3 are then filled and the count becomes 3, the last index.
    list.fill(QString());
    for (int r = 0; r < end - 1; ++r)
        list[r] = cells.value(r);
    (tanni ? Declare1::Tanni_Count : Declare1::Toukyu_Count) = end - 2;
    // Empties the grid, the mode and both boxes after saving; a list must be chosen again before
    // another update has any effect.
    ScopedFlag busy(checkFlag_);
    Set_vsF1_RTN();
    mode_.clear();
    Check1(0).setChecked(false);
    Check1(1).setChecked(false);
}

void EditTanni::Command1_Click(int Index)
{
    if (Index == 0)
        UpDate_RTN();
    else if (Index == 1)
        Unload();
}

void EditTanni::Register_Routines()
{
    Routines::RegisterVoid(Routine_Names::EditTanni_ShowModal, [](const QVariantList&) {
        // Form_Load sets this flag and Form_Unload clears it, so a second request while the window
        // is open returns at once.
        if (Declare1::EditTanni_FLG != 0)
            return;
        EditTanni dialog(MDIForm1::instance());
        dialog.ShowModal();
    });
}
