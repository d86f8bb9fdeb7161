/*
 * Edits one price master in a grid and stores it when the window closes. Form_Load looks up the
 * chosen master, lays the grid out for standard or timber lines and reads the rows. Edits stay in
 * the grid until Form_Unload has UpDate_Mast_TBL save them, and a failed save keeps the window
 * open; deleting a row, however, reaches the table at once. Mast_Mode names the layout,
 * EditMast1_FLG marks the editor as opened, and Event_Stop_FLG, Unload_FLG and Array_FLG quiet
 * cell events while code changes the grid. Row commands go through a shared GridWindow contract.
 */
#include "EditMast1.h"

#include "CTLForm1.h"
#include "Declare1.h"
#include "File1.h"
#include "MastColumns.h"
#include "MastRows.h"
#include "MainWindowServices.h"
#include "Modu1.h"
#include "Modu1Color.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "Windows.h"

#include "dao/Dao.h"
#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "ime/Ime.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QCursor>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <utility>

using namespace Declare1;
using ob::forms::Buttons;
using ob::forms::MsgBox;
using ob::grid::Check;
using ob::grid::FlexGrid;

namespace {

// Row 0 is the header, so a master of the greatest length needs one row more than it has lines.
constexpr int Grid_Rows = MastRows::Max_Lines + 1;
constexpr int Min_Row_Height = 300;
const QString Caution = QStringLiteral("注　意");

// Column 0 holds the line number and column 1 the record key, so the cursor, the data and sorting
// all start at 2. Only the columns that decide whether a row is empty and the first hidden sort
// column depend on the layout.
GridWindow::Params Contract_Params(bool timber)
{
    GridWindow::Params p;
    p.emptyColumns = MastColumns::Edit_Table(timber).Empty_Row_Columns();
    p.cursorColumn = 2;
    p.firstDataColumn = 2;
    p.firstSortableColumn = 2;
    p.sortKeyColumn = timber ? int(MastColumns::Edit_Zaiseki::Col_Sort_1) : int(MastColumns::Edit_Sekisan::Col_Sort_1);
    return p;
}

// The drop-down text of a list: every entry trimmed, each behind a bar.
template <typename List>
QString Combo_List(const List& list, int count)
{
    QString out;
    // count is taken as the last index: with count 2 and the entries a, b and c the text is
    // "|a|b|c". The size test ends the loop early for a shorter list, and an empty list gives an
    // empty text.
    for (int i = 0; i <= count && i < int(list.size()); ++i)
        out += u'|' + ob::rt::Trim(list[size_t(i)]);
    return out;
}

} // namespace

EditMast1::EditMast1(QWidget* parent)
    : ob::forms::Form(QStringLiteral("EditMast1"), parent), vsFlexGrid1(new FlexGrid(this)), m_cells(*vsFlexGrid1)
{
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vsFlexGrid1);

    // The hooks ask Timber() when they run, not here: the form is built before a master is read,
    // and a later opening can bring the other layout.
    GridWindow::Hooks h;
    h.deleteRecord = [this](int row) { return Delete_Row_Record(row); };
    h.initRows = [this](int r1, int r2) {
        if (Timber())
            vsFlexGrid1->SetCellCheckedRange(r1, MastColumns::Edit_Zaiseki::Col_Maruta, r2,
                                             MastColumns::Edit_Zaiseki::Col_Maruta, Check::Unchecked);
    };
    h.renumber = [this] { Reset_LineNo(); };
    // The key and sort columns are the program's, the 丸太 box keeps its state.
    h.pasteSkipsColumn = [this](int c) {
        const GridWindow::Column* col = MastColumns::Edit_Table(Timber()).At(c);
        return !col || c == 1 || !col->writable || col->kind == GridWindow::Kind::Check;
    };
    // A price or size takes a number only, the field keeps its value
    // otherwise; a text takes at most its field's length.
    // A field that is no number for its cell, or longer than its field, is
    // left out and told after the paste.
    h.pasteField = [this](int r, int c, QString& field) {
        const QString caption = ob::rt::Trim(vsFlexGrid1->TextMatrix(0, c));
        if (const auto typed = MastRows::Typed_Value(Timber(), c, field)) {
            if (!typed->ok()) {
                m_pasteLeft.Add(*typed, r, caption);
                return false;
            }
            // A size whose volume cannot be computed is too large, as typed.
            using namespace MastColumns::Edit_Zaiseki;
            if (Timber() && (c == Col_Atsu || c == Col_Haba || c == Col_Naga)) {
                const QString was = vsFlexGrid1->TextMatrix(r, c);
                // Volume_Computable reads the sizes from the grid, so the pasted size is put in
                // for the test and the former text restored right after. For a size that passes,
                // the hook only hands the text back in field.
                vsFlexGrid1->SetTextMatrix(r, c, typed->text);
                const bool computable = MastRows::Volume_Computable(m_cells, r);
                vsFlexGrid1->SetTextMatrix(r, c, was);
                if (!computable) {
                    Number_Input::Reading refused = *typed;
                    refused.status = Number_Input::Status::Too_Large;
                    m_pasteLeft.Add(refused, r, caption);
                    return false;
                }
            }
            field = typed->text;
            return true;
        }
        // A length of 0 means no limit, so such a text passes unchecked.
        if (const int n = MastColumns::Text_Length(Timber(), c); n > 0 && field.size() > n) {
            m_pasteLeft.Add_Too_Long(r, caption, n);
            return false;
        }
        return true;
    };
    // The contract is given this window's own busy flag, so both work with one state.
    h.busyFlag = &Event_Stop_FLG;
    // The standard parameters are provisional; Set_vsF1_Mast replaces them once the kind of master
    // is known.
    m_contract = std::make_unique<GridWindow::Contract>(*vsFlexGrid1, Contract_Params(false), std::move(h));

    using ob::forms::guardedSlot;
    connect(vsFlexGrid1, &FlexGrid::BeforeEdit, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_BeforeEdit"),
                        [this](int r, int c, bool& cancel) { vsFlexGrid1_BeforeEdit(r, c, cancel); }));
    connect(vsFlexGrid1, &FlexGrid::AfterEdit, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterEdit"), [this](int r, int c) { vsFlexGrid1_AfterEdit(r, c); }));
    connect(vsFlexGrid1, &FlexGrid::RowColChange, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_RowColChange"), [this] { vsFlexGrid1_RowColChange(); }));
    connect(vsFlexGrid1, &FlexGrid::DblClick, this, guardedSlot(Name(), QStringLiteral("vsFlexGrid1_DblClick"), [this] {
                if (vsFlexGrid1->Col() != 1)
                    vsFlexGrid1->EditCell();
            }));
    connect(vsFlexGrid1, &FlexGrid::MouseDown, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_MouseDown"), [](int Button, int, double, double) {
                if (Button == 2)
                    Main_Window::Current().Popup_Grid_Menu(QCursor::pos());
            }));
    connect(vsFlexGrid1, &FlexGrid::AfterUserResize, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterUserResize"),
                        [this](int r, int c) { vsFlexGrid1_AfterUserResize(r, c); }));
    // A whole column selected: every row takes the header row's height.
    connect(vsFlexGrid1, &FlexGrid::SelChange, this, guardedSlot(Name(), QStringLiteral("vsFlexGrid1_SelChange"), [this] {
                FlexGrid& g = *vsFlexGrid1;
                // More than two rows are required, because with a single line any selection of it
                // would pass for a whole column.
                if (g.Rows() > 2 && std::min(g.Row(), g.RowSel()) == 1 && std::max(g.Row(), g.RowSel()) == g.Rows() - 1)
                    g.SetRowHeight(-1, g.RowHeight(0));
            }));
    connect(vsFlexGrid1, &FlexGrid::GotFocus, this, guardedSlot(Name(), QStringLiteral("vsFlexGrid1_GotFocus"), [this] {
                if (vsFlexGrid1->Row() > 0)
                    vsFlexGrid1->SetTextMatrix(vsFlexGrid1->Row(), 0, QString::number(vsFlexGrid1->Row()));
            }));
    resize(ob::forms::twipsToPixels(12000), ob::forms::twipsToPixels(7000));
    // The registered lambda holds this, so the destructor has to unregister it under the same name
    // before the object is gone.
    Modu1::Register_Set_Color_RTN(Name(), [this](short R1, short G1, short B1, short R2, short G2, short B2,
                                                 short SysColor) { Set_Color_RTN(R1, G1, B1, R2, G2, B2, SysColor); });
}

EditMast1::~EditMast1()
{
    Modu1::Unregister_Set_Color_RTN(Name());
    if (IsLoaded())   // gone with the main window's client area
        EditMast1_FLG = 0;
}

bool EditMast1::Timber() const { return Mast_Mode == QLatin1String("zaiseki"); }

bool EditMast1::Mast_Open() const
{
    // The flag alone is not enough: a master whose kind is neither 1 nor 2 sets it but leaves
    // Mast_Mode empty. Such a master counts as not open, and is neither stored nor exported.
    return EditMast1_FLG == 1 && (Mast_Mode == QLatin1String("sekisan") || Mast_Mode == QLatin1String("zaiseki"));
}

// ---- Opening, layout, closing ------------------------------------------------------

void EditMast1::Form_Load()
{
    Event_Stop_FLG = 0;
    vsFlexGrid1->SetRowHeightMin(Min_Row_Height);
    // Cleared before the first check, so that each early return below leaves Mast_Open false and
    // closing the window stores nothing.
    Mast_Mode.clear();
    int found = 0;
    File1::Find_Index_TBL(Mast_TBL, found);
    if (found != 1) {
        MsgBox(QStringLiteral("該当するマスターファイルが有りません。"), Buttons::OK, Caution);
        return;
    }
    SetCaption(RS_Index[QStringLiteral("TBL名称")].toText());
    Mast_TBL = RS_Index[QStringLiteral("TBL名称")].toText();
    const int kind = RS_Index[QStringLiteral("種類")].toLong();
    // A master too long to edit is refused before its lines are read.
    int lines = 0;
    try {
        lines = File1::Count_Master_Lines();
        // A master of exactly Max_Lines lines still opens. With one line more its table is left
        // unopened and the message after the try block refuses it.
        if (lines <= MastRows::Max_Lines)
            File1::Open_Master_TBL();
    } catch (const ob::dao::DaoError& e) {
        MsgBox(QStringLiteral("マスターファイル(") + Mast_TBL + QStringLiteral(")を開けませんでした。\n") + e.description(),
               Buttons::OK, Caution, ob::forms::Icon::Exclamation);
        return;
    }
    if (lines > MastRows::Max_Lines) {
        MsgBox(QStringLiteral("マスター(%1)は %2 行を超えるため、編集できません。").arg(Mast_TBL).arg(MastRows::Max_Lines),
               Buttons::OK, Caution);
        return;
    }
    // Kind 1 is laid out as standard lines and kind 2 as timber lines. The layout has to come
    // first, since reading fills the rows and columns it creates.
    if (kind == 1 || kind == 2) {
        Set_vsF1_Mast(kind == 2);
        Read_Mast_TBL(kind == 2);
    }
    EditMast1_FLG = 1;
    Unload_FLG = 0;
    Array_FLG = 0;
    Modu1::IME_Flag_Clear_RTN();
    Modu1::Set_Color_Theme_RTN(QStringLiteral("EditMast1"));
    if (vsFlexGrid1->Rows() > 1 && vsFlexGrid1->Cols() > 2)
        vsFlexGrid1->Select(1, 2);
    if (QMdiSubWindow* sub = MdiWindow())
        sub->showMaximized();
}

void EditMast1::Set_vsF1_Mast(bool timber)
{
    // While this flag is set, the edit and cursor handlers return early and do not act on a grid
    // that is half laid out.
    const ob::forms::ScopedFlag busy(Event_Stop_FLG);
    FlexGrid& g = *vsFlexGrid1;
    g.SetRows(1);
    g.SetCols(1);
    // The table is chosen by the argument, not by Timber(), because Mast_Mode takes its new value
    // only further down.
    const GridWindow::Column_Table& table = MastColumns::Edit_Table(timber);
    table.Lay_Out(g, Grid_Rows);
    g.SetColWidth(0, 600);
    g.SetBackColorAlternate(ob::forms::bgr(0xFFFFC0));
    g.SetEditable(true);
    g.SetExtendLastCol(false);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    g.SetTextMatrix(0, 0, QString());
    for (int c = 1; c < g.Cols(); ++c)
        g.SetFixedAlignment(c, ob::grid::AlignCenterCenter);
    if (timber) {
        using namespace MastColumns::Edit_Zaiseki;
        g.SetColAlignment(Col_Toukyu, ob::grid::AlignCenterCenter);
        g.SetCellCheckedRange(1, Col_Maruta, Grid_Rows - 1, Col_Maruta, Check::Unchecked);
        g.SetColFormat(Col_Zaiseki, QStringLiteral("#,###.####"));
    } else {
        g.SetColAlignment(MastColumns::Edit_Sekisan::Col_Tanni, ob::grid::AlignCenterCenter);
    }
    Mast_Mode = timber ? QStringLiteral("zaiseki") : QStringLiteral("sekisan");
    m_contract->params() = Contract_Params(timber);
    // Only the first rows are numbered here; others get their number from Reset_LineNo or when the
    // cursor reaches them.
    Number_Rows(1, 100);
}

void EditMast1::Read_Mast_TBL(bool timber)
{
    const ob::forms::ScopedFlag busy(Event_Stop_FLG);
    // The callback only ticks boxes. Rows it is not called for keep the unticked box the layout
    // gave them.
    MastRows::Read_Rows(RS_Mast, m_cells, MastColumns::Edit_Table(timber), [this](int r, int c) {
        vsFlexGrid1->SetCellCheckedRange(r, c, r, c, Check::Checked);
    });
}

void EditMast1::Form_Resize()
{
    if (Windows::Is_Open(QStringLiteral("Work4")) || Windows::Is_Open(QStringLiteral("Work5")))
        ob::forms::guarded(Name(), QStringLiteral("Form_Resize"), [] { CTLForm1::EditMast1_Size_RTN(); });
}

void EditMast1::Form_Unload(int& Cancel)
{
    Cancel = 0;
    {
        // Saving has a scope of its own, so a refused close releases both flags on return and the
        // user can go on editing.
        const ob::forms::ScopedFlag closing(Unload_FLG);
        const ob::forms::ScopedFlag busy(Event_Stop_FLG);
        // Only a master that opened is stored: an editor whose opening
        // stopped writes into no table.
        if (Mast_Open() && !UpDate_Mast_TBL()) {
            Cancel = 1;
            return;
        }
    }
    const ob::forms::ScopedFlag closing(Unload_FLG);
    const ob::forms::ScopedFlag stopped(Event_Stop_FLG);
    // The rows are stored by now, so the recordset can be closed. The test is for an opening that
    // stopped before the recordset was opened.
    if (RS_Mast.isOpen())
        RS_Mast.close();
    Mast_TBL.clear();
    // The master's CSV staging grid goes with it (standard or timber lines).
    Windows::Unload_If_Open(QStringLiteral("Work4"));
    Windows::Unload_If_Open(QStringLiteral("Work5"));
    // Cleared only after saving, which depends on this value through Mast_Open and Timber.
    Mast_Mode.clear();
    vsFlexGrid1->SetRows(1);
    EditMast1_FLG = 0;
    Modu1::Set_Color_Theme_RTN(QStringLiteral("EditMast1"));
    ob::forms::DoEvents();
}

bool EditMast1::UpDate_Mast_TBL()
{
    FlexGrid& g = *vsFlexGrid1;
    const int keepRow = g.Row(), keepCol = g.Col();
    if (g.Rows() > 1)
        g.SetRow(1);   // ends a cell edit in progress, keeping its text
    MastRows::Save_Result r;
    try {
        // Save_Rows reports a refusal in its result and a database error as an exception; both are
        // brought into r, so one message below covers them.
        r = MastRows::Save_Rows(DB_Tanka, RS_Mast, m_cells, Timber());
    } catch (const ob::dao::DaoError& e) {
        r.ok = false;
        r.reason = e.description();
    }
    // The grid can have fewer rows after saving, so the remembered row is limited to the last one.
    g.Select(std::min(keepRow, g.Rows() - 1), keepCol);
    if (r.ok)
        return true;
    // The table is as stored before; the keyset is read afresh.
    try {
        File1::Open_Master_TBL();
    } catch (const ob::dao::DaoError&) {
    }
    QString text = QStringLiteral("マスターを保存できませんでした。\n");
    // The row number is put in front only when the failure belongs to a row, as in "12 行目：".
    if (r.row > 0)
        text += QStringLiteral("%1 行目：").arg(r.row);
    MsgBox(text + r.reason, Buttons::OK, Caution, ob::forms::Icon::Exclamation);
    return false;
}

// ---- Cell events --------------------------------------------------------------------

void EditMast1::Ime(int switchNo)
{
    // A switch other than 1 or 2 uses the third flag. A flag of 0 opens the input method and any
    // other value closes it.
    const int flag = switchNo == 1 ? IME_OFF_FLG1 : switchNo == 2 ? IME_OFF_FLG2 : IME_OFF_FLG3;
    ob::ime::ImeOpen(vsFlexGrid1, flag == 0);
}

void EditMast1::vsFlexGrid1_BeforeEdit(int Row, int Col, bool& Cancel)
{
    if (Col <= 1) {
        Cancel = true;
        return;
    }
    // Kept for AfterEdit, which puts this text back when the new value is refused.
    m_editRow = Row, m_editCol = Col;
    m_editOld = vsFlexGrid1->TextMatrix(Row, Col);
    const bool timber = Timber();
    FlexGrid& g = *vsFlexGrid1;
    g.SetEditable(true);
    g.SetEditMaxLength(MastColumns::Text_Length(timber, Col));
    // Only 単位 in the standard layout and 等級 in the timber layout offer a list. The layout is
    // tested along with the column, as one number can mean different columns in the two. Other
    // cells get an empty list, or the previous cell's entries would remain.
    const int tanniCol = MastColumns::Edit_Sekisan::Col_Tanni, toukyuCol = MastColumns::Edit_Zaiseki::Col_Toukyu;
    if (!timber && Col == tanniCol)
        g.SetComboList(Combo_List(Tanni_List, Tanni_Count));
    else if (timber && Col == toukyuCol)
        g.SetComboList(Combo_List(Toukyu_List, Toukyu_Count));
    else
        g.SetComboList(QString());
    if (const int sw = MastColumns::Ime_Switch(timber, Col))
        Ime(sw);
}

void EditMast1::vsFlexGrid1_AfterEdit(int Row, int Col)
{
    if (Event_Stop_FLG == 1)
        return;
    // The remembered text counts only for the cell it was taken from; for another cell a refused
    // value is replaced by an empty text.
    const QString old = Row == m_editRow && Col == m_editCol ? m_editOld : QString();
    m_editRow = m_editCol = -1;
    if (!Accept_Typed_Value(Row, Col, old))
        return;
    // Runs only after the value was accepted, so the volume is worked out from a valid size.
    if (Timber())
        Zaiseki_Keisan_RTN(Row, Col);
}

bool EditMast1::Accept_Typed_Value(int Row, int Col, const QString& Old)
{
    FlexGrid& g = *vsFlexGrid1;
    const bool timber = Timber();
    // No reading means the column takes free text, which stands as typed.
    const std::optional<Number_Input::Reading> typed = MastRows::Typed_Value(timber, Col, g.TextMatrix(Row, Col));
    if (!typed)
        return true;
    Number_Input::Reading r = *typed;
    if (r.ok()) {
        // The cleaned-up number has to be in the grid before the volume test, because that test
        // reads the row's sizes from there.
        if (r.text != g.TextMatrix(Row, Col))
            g.SetTextMatrix(Row, Col, r.text);
        // A size whose volume cannot be computed is too large as well.
        if (!timber || MastRows::Volume_Computable(m_cells, Row))
            return true;
        r.status = Number_Input::Status::Too_Large;
    }
    // Reached both for a text that is no valid number and for a size that makes the volume too
    // large; the cell returns to its text from before the edit.
    g.SetTextMatrix(Row, Col, Old);
    const GridWindow::Column* column = MastColumns::Edit_Table(timber).At(Col);
    MsgBox(Number_Input::Cell_Message(r, column ? column->caption : QString()), Buttons::OK, Caution);
    return false;
}

void EditMast1::vsFlexGrid1_RowColChange()
{
    // Moves of the cursor made by code, while closing or during the tidy must not switch the input
    // method or write into the grid.
    if (Event_Stop_FLG == 1 || Unload_FLG == 1 || Array_FLG == 1)
        return;
    FlexGrid& g = *vsFlexGrid1;
    // Closed first, so that arriving in a column without a switch leaves the input method off; Ime
    // below opens it again where the column wants it.
    if (ob::ime::ImeIsOpen(vsFlexGrid1))
        ob::ime::ImeOpen(vsFlexGrid1, false);
    if (g.Row() > 0)
        g.SetTextMatrix(g.Row(), 0, QString::number(g.Row()));
    if (const int sw = MastColumns::Ime_Switch(Timber(), g.Col())) {
        g.SetEditable(true);
        g.SetComboList(QString());
        Ime(sw);
    }
}

void EditMast1::vsFlexGrid1_AfterUserResize(int Row, int Col)
{
    (void)Col;
    if (Row < 0)
        return;
    // Row -1 addresses all rows, so dragging one row resizes the whole grid. A row dragged down to
    // 200 gives 300, the minimum.
    vsFlexGrid1->SetRowHeight(-1, std::max(vsFlexGrid1->RowHeight(Row), Min_Row_Height));
}

void EditMast1::Zaiseki_Keisan_RTN(int Row, int Col)
{
    using namespace MastColumns::Edit_Zaiseki;
    const ob::forms::ScopedFlag busy(Event_Stop_FLG);
    // The volume follows from thickness, width and length, so an edit in another column leaves it
    // alone.
    if (Col != Col_Atsu && Col != Col_Haba && Col != Col_Naga)
        return;
    if (Row < 1 || Row >= vsFlexGrid1->Rows())
        return;
    vsFlexGrid1->SetTextMatrix(Row, Col_Zaiseki, ob::rt::NumText(MastRows::Row_Volume(m_cells, Row)));
}

void EditMast1::EditMast1_Resize(const QString& From_S)
{
    const std::optional<QSize> area = Main_Window::Current().Client_Area_Size();
    QWidget* frame = FrameWindow();
    if (!area || !frame)
        return;
    // The frame leaves its maximized state before its height is read below; otherwise the
    // maximized height would be kept.
    frame->showNormal();
    // Beside a staging grid the editor takes the upper half: a client area 800 pixels high gives
    // it 400. For other callers only the width changes to that of the client area.
    const double height = From_S == QLatin1String("Work4") || From_S == QLatin1String("Work5")
        ? ob::forms::pixelsToTwips(area->height()) / 2
        : ob::forms::pixelsToTwips(frame->height());
    ob::forms::placeTwips(frame, 0, 0, ob::forms::pixelsToTwips(area->width()), height);
}

// ---- Grid-window routines ---------------------------------------------------------------

GridWindow::Deletion EditMast1::Delete_Row_Record(int row)
{
    // A row without a positive key has no record in the table, so it can leave the grid without a
    // database call.
    const double key = MastRows::Cell_Number(vsFlexGrid1->TextMatrix(row, 1));
    if (key <= 0)
        return GridWindow::Deletion::Removed;
    int Deleted = 0;
    try {
        File1::Delete_Master_RTN(int(key), Deleted);
    } catch (const ob::dao::DaoError& e) {
        MsgBox(QStringLiteral("マスターの行を削除できませんでした。\n") + e.description(), Buttons::OK, Caution,
               ob::forms::Icon::Exclamation);
        return GridWindow::Deletion::Stopped;
    }
    // A deletion that affected no record also reports Stopped, just as a database error does.
    return Deleted != 0 ? GridWindow::Deletion::Removed : GridWindow::Deletion::Stopped;
}

void EditMast1::EditMast1_AddItem()
{
    if (Mast_Open())
        m_contract->AddItem();
}

void EditMast1::EditMast1_RemoveItem()
{
    if (!Mast_Open())
        return;
    if (Array_FLG == 1) {
        // Inside the tidy: no renumbering per row.
        GridWindow::Hooks& h = m_contract->hooks();
        auto renumber = std::move(h.renumber);
        // A lambda that does nothing keeps the hook callable. The numbering is made up for once,
        // by Reset_LineNo, after EditMast1_Array has finished the tidy.
        h.renumber = [] {};
        m_contract->RemoveItem();
        h.renumber = std::move(renumber);
        return;
    }
    m_contract->RemoveItem();
}

void EditMast1::EditMast1_Set_Clipboard(int Shori_flg)
{
    if (Mast_Open())
        m_contract->Set_Clipboard(Shori_flg);
}

void EditMast1::EditMast1_Get_Clipboard()
{
    if (!Mast_Open())
        return;
    // Emptied before the paste, since the pasteField hook adds each refused cell to it while the
    // contract works through the clipboard.
    m_pasteLeft = {};
    m_contract->Get_Clipboard();
    // The collected cells are moved out and the member emptied before the message, so one paste
    // gives one message and nothing carries over to the next.
    if (const Number_Input::Paste_Left_Cells left = std::exchange(m_pasteLeft, {}); !left.Empty())
        MsgBox(left.Message(), Buttons::OK, Caution);
}

void EditMast1::EditMast1_Array()
{
    if (!Mast_Open())
        return;
    {
        // With this flag set, EditMast1_RemoveItem skips its numbering and RowColChange does
        // nothing.
        const ob::forms::ScopedFlag tidy(Array_FLG);
        m_contract->Array();
    }
    Reset_LineNo();
}

void EditMast1::EditMast1_Search_Last_Row(int& Last_Row) const { Last_Row = Search_Last_Row(); }

int EditMast1::Search_Last_Row() const
{
    // Without an open master the answer is row 1, the first line, so callers still get a row
    // number.
    if (!Mast_Open())
        return 1;
    return MastRows::Search_Last_Row(m_cells, Timber());
}

void EditMast1::EditMast1_Move_Last_Row()
{
    if (Mast_Open())
        m_contract->Move_Last_Row();
}

void EditMast1::EditMast1_Move_First_Row()
{
    if (Mast_Open())
        m_contract->Move_First_Row();
}

void EditMast1::EditMast1_Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    if (Mast_Open())
        m_contract->Sort_RTN(Shori_flg, Sort_Key);
}

void EditMast1::Number_Rows(int from, int to)
{
    FlexGrid& g = *vsFlexGrid1;
    // Both ends are limited here, so callers may pass loose ranges: 0 starts at row 1, and an end
    // beyond the grid stops at its last row.
    for (int r = std::max(1, from); r <= to && r < g.Rows(); ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
}

void EditMast1::Reset_LineNo()
{
    // A caller already at work under the busy flag is left alone; the renumbering is skipped, not
    // put off.
    if (Event_Stop_FLG == 1)
        return;
    const ob::forms::ScopedFlag busy(Event_Stop_FLG);
    FlexGrid& g = *vsFlexGrid1;
    g.SetTextMatrix(0, 0, QString());
    // Rows 1 to 100, every row up to a block behind the last line, and the
    // selection: the rows that can show lines.
    const int last = Mast_Open() ? MastRows::Search_Last_Row(m_cells, Timber()) : 1;
    // With the last line at 250, rows 1 to 350 are numbered; a master of few lines still gets at
    // least 100. The selection is numbered separately, as it can lie far below.
    Number_Rows(1, std::max(100, last + 100));
    Number_Rows(std::min(g.Row(), g.RowSel()), std::max(g.Row(), g.RowSel()) + 1);
    ob::forms::DoEvents();
}

// ---- CSV ------------------------------------------------------------------------------

bool EditMast1::Write_CSV(const QString& Path)
{
    const int last = Search_Last_Row();
    if (last <= 1) {
        MsgBox(QStringLiteral("データがありません。"));
        return false;
    }
    QString message;
    if (!ob::rt::writeTextFile(Path, MastRows::CSV_Text(m_cells, Timber(), last), &message)) {
        MsgBox(QStringLiteral("CSV ファイルを作成できませんでした。\n") + message, Buttons::OK, QStringLiteral("CSV 変換"),
               ob::forms::Icon::Exclamation);
        return false;
    }
    return true;
}

void EditMast1::EditMast1_OutPut_CSV()
{
    if (!Mast_Open())
        return;
    ob::forms::FileRequest request;
    request.filter = QStringLiteral("CSV ファイル (*.csv)|*.csv|テキスト ファイル (*.txt)|*.txt|");
    request.fileName = m_lastCsv;
    const std::optional<QString> path = ob::forms::prompter().saveFile(request);
    if (!path || path->isEmpty())
        return;
    // Remembered before writing, so the next dialog offers this path again even when the file
    // could not be created.
    m_lastCsv = *path;
    Write_CSV(*path);
}

// ---- Theme ------------------------------------------------------------------------------

void EditMast1::Set_Color_RTN(int, int, int, int R2, int G2, int B2, int SysColor)
{
    // Of the two colours handed over, only the second is used, and only for the fixed cells.
    vsFlexGrid1->SetBackColorFixed(Modu1::Theme_Color2(short(R2), short(G2), short(B2), short(SysColor)));
}

// ---- Names the main window calls ----------------------------------------------------------

EditMast1* EditMast1::Instance() { return Windows::Single<EditMast1>(); }

void EditMast1::Register_Routines()
{
    using Args = const QVariantList&;
    Routines::RegisterVoid(Routine_Names::EditMast1_Show, [](Args) {
        // A window whose last opening stopped is closed first, so that it
        // opens afresh on the master just chosen (its closing forgets the
        // master it had).
        if (Instance()->IsLoaded() && EditMast1_FLG == 0) {
            const QString chosen = Mast_TBL;
            Instance()->Unload();
            Mast_TBL = chosen;
        }
        Windows::Show_Child(*Instance());
    });
    Routines::RegisterVoid(Routine_Names::EditMast1_Unload, [](Args) { Instance()->Unload(); });
    Routines::RegisterVoid(Routine_Names::EditMast1_EditMast1_OutPut_CSV, [](Args) { Instance()->EditMast1_OutPut_CSV(); });
}
