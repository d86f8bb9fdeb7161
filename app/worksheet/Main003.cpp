/*
 * Runs the worksheet window: one grid showing detail lines or timber lines, filled from the detail
 * screen or the database and closed by a subtotal row. Work_Mode picks the layout, and sheet()
 * gives its column numbers to fills, sorts and calculations. While Set_Data_FLG is 1, renumbering
 * and the row-change handler do nothing, so code that moves rows sets it first and renumbers after
 * its release. An edit passes from BeforeEdit, which keeps the old text, through AfterEdit, which
 * checks the number, to calculate().
 */
#include "Main003.h"

#include "Declare1.h"
#include "Keisan_Shoukei.h"
#include "Main002.h"
#include "Main002Keisan.h"
#include "Main003CSV.h"
#include "Main003Jouken.h"
#include "MainWindowServices.h"
#include "Modu1.h"
#include "Modu1Color.h"
#include "Windows.h"

#include "dao/Dao.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "ime/Ime.h"
#include "runtime/errors.h"
#include "runtime/text.h"

#include <QCursor>
#include <QMdiArea>
#include <QVBoxLayout>
#include <utility>

using namespace Declare1;
using ob::forms::Buttons;
using ob::forms::MsgBox;
using ob::forms::ScopedFlag;
using ob::grid::Check;
using ob::grid::DataType;
using ob::grid::FlexGrid;
using ob::rt::Trim;

namespace {

const QString Form_Name = QStringLiteral("Main003");
const QString Title = QStringLiteral("注　意");
Main003* g_instance = nullptr;

// The fills yield to the event queue every so many rows; the grid's
// repaints are coalesced meanwhile (FlexGrid::Repaint_Hold).
constexpr int Yield_Every = 100;

// count is used as the last index, not as a number of entries: 2 gives entries 0, 1 and 2, each
// led by '|'. The second condition stops a larger count at the end of the array.
QString comboList(const std::array<QString, List_Size>& list, int count)
{
    QString s;
    for (int i = 0; i <= count && i < List_Size; ++i)
        s += u'|' + Trim(list[size_t(i)]);
    return s;
}

// A stored value as the worksheet writes it: plain number text, the text,
// or empty for a field that holds none.
QString plainText(const ob::dao::Field& f)
{
    if (f.isNull())
        return {};
    switch (f.type()) {
    case ob::dao::FieldType::Text:
    case ob::dao::FieldType::Memo: return f.toText();
    case ob::dao::FieldType::Currency: return f.money().toString();
    default: return ob::rt::NumText(f.toDouble());
    }
}

// The fields of the current record for the line conditions.
Main003Jouken::Record recordOf(ob::dao::Recordset& rs)
{
    // rs is captured by reference, so the function reads whichever record is current when it is
    // called. fillFromDatabase makes it once and moves the recordset beneath it; it must not
    // outlive rs.
    return [&rs](const QString& name) -> QVariant {
        const ob::dao::Field f = rs[name];
        if (f.isNull())
            return {};
        switch (f.type()) {
        case ob::dao::FieldType::Text:
        case ob::dao::FieldType::Memo: return f.toText();
        case ob::dao::FieldType::Currency: return f.money().toDouble();
        default: return f.toDouble();
        }
    };
}

void tooManyLines()
{
    MsgBox(QStringLiteral("ワークシートに入りきらないため、表示できません。\r\n"
                          "（ワークシートに表示できる明細は 7,998 行までです。）"),
           Buttons::OK, Title);
}

} // namespace

int Main003::Set_Data_FLG = 0;
// A second name for the same int: setting either one sets both.
int& Main003::Syori_Chu_FLG = Main003::Set_Data_FLG;
Main003Subtotal::Sums Main003::Sum;

Main003* Main003::Instance() { return g_instance; }

// m_cells is built on the grid and m_calc on m_cells. Members are initialised in the order the
// class declares them, so that order has to stay grid, cells, calculation.
Main003::Main003(QWidget* parent)
    : Form(Form_Name, parent), vsFlexGrid1(new FlexGrid(this)), m_cells(*vsFlexGrid1), m_calc(m_cells)
{
    SetCaption(QStringLiteral("ワークシート"));
    SetGeometryTwips(0, 0, 8475, 5955);
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    vsFlexGrid1->setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vsFlexGrid1);

    GridWindow::Params p;
    p.emptyColumns = Main003Columns::Empty_Columns;
    GridWindow::Hooks h;
    h.renumber = [this] { Reset_LineNo(); };
    h.busyFlag = &Set_Data_FLG;
    // A number cell takes a pasted number as a typed one, and is left as it
    // is for a field that is none.
    h.pasteField = [this](int r, int c, QString& field) {
        if (vsFlexGrid1->ColDataType(c) == DataType::Text)
            return true;
        const Number_Input::Reading typed =
            Main002Keisan::Take_Pasted_Number(field, vsFlexGrid1->ColDataType(c) == DataType::Double);
        // Refused cells are gathered here and reported once by Main003_Get_Clipboard, so a large
        // paste does not bring up a message for each cell.
        if (!typed.ok())
            m_pasteLeft.Add(typed, r, Trim(vsFlexGrid1->TextMatrix(0, c)));
        return typed.ok();
    };
    m_contract = std::make_unique<GridWindow::Contract>(*vsFlexGrid1, p, h);

    using ob::forms::guardedSlot;
    // Wired without guardedSlot because a failing handler also has to cancel the edit; otherwise
    // editing could begin while m_editOld still belongs to another cell.
    connect(vsFlexGrid1, &FlexGrid::BeforeEdit, this, [this](int Row, int Col, bool& Cancel) {
        if (!ob::forms::guarded(Form_Name, QStringLiteral("vsFlexGrid1_BeforeEdit"),
                                [&] { vsFlexGrid1_BeforeEdit(Row, Col, Cancel); }))
            Cancel = true;
    });
    connect(vsFlexGrid1, &FlexGrid::AfterEdit, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_AfterEdit"),
                        [this](int Row, int Col) { vsFlexGrid1_AfterEdit(Row, Col); }));
    connect(vsFlexGrid1, &FlexGrid::RowColChange, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_RowColChange"), [this] { vsFlexGrid1_RowColChange(); }));
    connect(vsFlexGrid1, &FlexGrid::DblClick, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_DblClick"), [this] { vsFlexGrid1_DblClick(); }));
    connect(vsFlexGrid1, &FlexGrid::MouseDown, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_MouseDown"),
                        [this](int b, int sh, double x, double y) { vsFlexGrid1_MouseDown(b, sh, x, y); }));
    connect(vsFlexGrid1, &FlexGrid::GotFocus, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_GotFocus"), [this] { vsFlexGrid1_GotFocus(); }));
    connect(vsFlexGrid1, &FlexGrid::AfterUserResize, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_AfterUserResize"),
                        [this](int Row, int Col) { vsFlexGrid1_AfterUserResize(Row, Col); }));
    connect(vsFlexGrid1, &FlexGrid::SelChange, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_SelChange"), [this] { vsFlexGrid1_SelChange(); }));
}

Main003::~Main003()
{
    // Another window may have taken the place in the meantime, so the pointer is cleared only when
    // it is this window's own.
    if (g_instance == this)
        g_instance = nullptr;
    // The registered function captures this and would dangle after the window is gone.
    Modu1::Unregister_Set_Color_RTN(Form_Name);
}

// Anything but "sekisan" counts as timber, the empty text included, so Work_Mode has to be set
// before the grid is laid out.
bool Main003::timber() const { return Work_Mode != QLatin1String("sekisan"); }
const Main003Columns::Sheet& Main003::sheet() const { return Main003Columns::Sheet_Of(timber()); }

// ---- Loading, resizing, closing ----------------------------------------------

void Main003::Form_Load()
{
    g_instance = this;
    Main003_FLG = 1;
    Modu1::Register_Set_Color_RTN(Form_Name, [this](short a, short b, short c, short d, short e, short f, short g) {
        Set_Color_RTN(a, b, c, d, e, f, g);
    });
    vsFlexGrid1->SetRowHeightMin(300);
}

// A known word first lays the grid out anew and then runs its fill for the current mode. Another
// word skips both, but the busy flag, IME flags, colours and row numbers are still set.
void Main003::Form_Load2(const QString& Set_Data_flg)
{
    const bool known = Set_Data_flg == QLatin1String("sele") || Set_Data_flg == QLatin1String("all")
                       || Set_Data_flg == QLatin1String("data_all");
    if (known) {
        // A failing fill is shown; what it wrote stays and the window goes on.
        ob::forms::guarded(Form_Name, QStringLiteral("Form_Load2"), [&] {
            const FlexGrid::Repaint_Hold held(*vsFlexGrid1);
            if (timber())
                Main003_Set_vsF1_Zaiseki();
            else
                Main003_Set_vsF1_Sekisan();
            if (Set_Data_flg == QLatin1String("data_all"))
                timber() ? Set_Data_DB_Zaiseki() : Set_Data_DB_Sekisan();
            else if (Set_Data_flg == QLatin1String("all"))
                timber() ? Set_Data_All_Zaiseki() : Set_Data_All_Sekisan();
            else
                timber() ? Set_Data_Sele_Zaiseki() : Set_Data_Sele_Sekisan();
        });
    }
    // Cleared whatever the fill did: Form_Unload leaves the flag at 1, and Reset_LineNo() below
    // returns at once while it is set.
    Set_Data_FLG = 0;
    Modu1::IME_Flag_Clear_RTN();
    Modu1::Set_Color_Theme_RTN(Form_Name);
    Reset_LineNo();
    if (known) {
        // The cursor on the first line's name, marked: what is typed first goes there.
        vsFlexGrid1->Select(1, Main003Columns::Name_Column);
        vsFlexGrid1->ShowCell(1, Main003Columns::Name_Column);
    }
}

void Main003::Main003_Resize() { Windows::Place_Upper_Part(*this, 2, 3); }

void Main003::Form_Unload(int&)
{
    // Stays at 1 after closing, so that late cursor events from the grid do nothing; the next
    // Form_Load2 clears it.
    Set_Data_FLG = 1;
    Main003_FLG = 0;
    Work_Mode.clear();
    Jouken_Koumoku.clear();
    Jouken_Key.clear();
    Jouken_Enzan.clear();
    Bunrui_FLG = {};
    Kaisou_Sele_FLG = 0;
    // From here Instance() gives null, although the object itself may live on until its destructor
    // runs.
    g_instance = nullptr;
}

void Main003::Set_Color_RTN(short, short, short, short R2, short G2, short B2, short SysColor)
{
    vsFlexGrid1->SetBackColorFixed(Modu1::Theme_Color2(R2, G2, B2, SysColor));
}

// ---- Layouts ---------------------------------------------------------------------

void Main003::layOut(bool timber)
{
    FlexGrid& g = *vsFlexGrid1;
    // Going down to a single cell discards the earlier lines and columns before the other layout
    // is laid over the grid.
    g.SetRows(1);
    g.SetCols(1);
    ob::forms::DoEvents();
    const GridWindow::Column_Table& table = Main003Columns::Table(timber);
    const Main003Columns::Sheet& s = Main003Columns::Sheet_Of(timber);
    table.Lay_Out(g, Main003Columns::Grid_Rows);
    g.SetBackColorAlternate(QColor(192, 255, 255));
    g.SetEditable(true);
    g.SetColWidth(0, 600);
    const bool purchase = MOption_Data[8] == QLatin1String("1");
    // A hidden column keeps its place with width 0, so column numbers do not depend on the option.
    // Set_from_Dentaku also reads width 0 as not shown.
    for (int c : table.Purchase_Cost_Columns())
        g.SetColWidth(c, purchase ? 1400 : 0);
    g.SetExtendLastCol(timber);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    if (MOption_Data[7] == QLatin1String("1"))
        for (int c = 1; c < s.cols; ++c)
            if (const QString list = Main003Columns::List_Price_Caption(timber, c); !list.isEmpty())
                g.SetTextMatrix(0, c, list);
    const int lastCentred = timber ? int(Main003Columns::Zaiseki::Col_Last_Centred) : int(Main003Columns::Sekisan::Col_Last_Centred);
    for (int c = 1; c <= lastCentred; ++c)
        g.SetFixedAlignment(c, ob::grid::AlignCenterCenter);
    ob::forms::DoEvents();
    g.SetColAlignment(s.listColumn, ob::grid::AlignCenterCenter);
    for (int c : s.checkColumns) {
        g.SetColDataType(c, DataType::Text);
        g.SetColAlignment(c, ob::grid::AlignCenterCenter);
    }
    uncheckedBoxes(1, g.Rows() - 1);
    if (timber)
        for (int c : {Main003Columns::Zaiseki::Col_Zaiseki, Main003Columns::Zaiseki::Col_Zaiseki_Goukei})
            g.SetColFormat(c, QStringLiteral("#,###.####"));
}

void Main003::Main003_Set_vsF1_Sekisan()
{
    layOut(false);
    // The contract was built in the constructor, before a layout was chosen, so it learns the
    // place of the hidden sort columns here.
    m_contract->params().sortKeyColumn = Main003Columns::Sheet_Of(false).firstSort;
}

void Main003::Main003_Set_vsF1_Zaiseki()
{
    layOut(true);
    m_contract->params().sortKeyColumn = Main003Columns::Sheet_Of(true).firstSort;
}

void Main003::uncheckedBoxes(int r1, int r2)
{
    // An empty range is a normal call: when Main003_Array has added nothing to a grid of 500 rows,
    // it asks for rows 500 to 499.
    if (r2 < r1)
        return;
    for (int c : sheet().checkColumns)
        vsFlexGrid1->SetCellCheckedRange(r1, c, r2, c, Check::Unchecked);
}

// ---- Row numbers ------------------------------------------------------------------

void Main003::Reset_LineNo()
{
    // A caller that holds the busy flag gets no renumbering, so it has to call this after
    // releasing the flag.
    if (Set_Data_FLG == 1)
        return;
    ScopedFlag<int> busy(Set_Data_FLG, 1);
    FlexGrid& g = *vsFlexGrid1;
    // Search_Last_Row gives the row after the last used one, and that row is numbered too: with
    // rows used up to 7 the numbers run to 8. The minimum keeps a full grid within its rows.
    const int last = std::min(Search_Last_Row(), g.Rows() - 1);
    g.SetTextMatrix(0, 0, QString());
    for (int r = 1; r <= last; ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
}

void Main003::writeRowNumber(int r)
{
    if (r >= 1 && r < vsFlexGrid1->Rows())
        vsFlexGrid1->SetTextMatrix(r, 0, QString::number(r));
}

// ---- Fills ---------------------------------------------------------------------------

void Main003::copyFromDetail(bool all)
{
    // Reset before the early returns, so a fill that is refused does not leave the sums of the
    // previous one.
    Sum = {};
    Main002* detail = Main002::Instance();
    if (!detail)
        return;
    const FlexGrid& src = *detail->vsFlexGrid1;
    int first = 1, last = 0;
    if (all) {
        int end = 1;
        detail->Main002_Search_Last_Row(end);
        // An empty detail screen gives end = 1 and last = 0: the loop does not run, and
        // closeFill(0) puts the subtotal in row 2.
        last = end - 1;
    } else {
        // A selection can be dragged upwards: Row 9 with RowSel 4 gives rows 4 to 9. The header
        // row is left out by starting at 1 at the lowest.
        first = std::max(1, std::min(src.Row(), src.RowSel()));
        last = std::max(src.Row(), src.RowSel());
    }
    if (last - first + 1 > Max_Lines) {
        tooManyLines();
        return;
    }
    FlexGrid& g = *vsFlexGrid1;
    const FlexGrid::Repaint_Hold held(g);
    const Main003Columns::Sheet& s = sheet();
    int t = 1;
    for (int r = first; r <= last; ++r, ++t) {
        for (int c = 1; c < s.cols; ++c) {
            // The same column number serves source and target, so the two layouts have to agree.
            // Text goes over as it stands and numbers as plain number text; a column in neither
            // list stays empty.
            if (std::find(s.textColumns.begin(), s.textColumns.end(), c) != s.textColumns.end())
                g.SetTextMatrix(t, c, src.TextMatrix(r, c));
            else if (std::find(s.numberColumns.begin(), s.numberColumns.end(), c) != s.numberColumns.end())
                g.SetTextMatrix(t, c, ob::rt::NumText(src.ValueMatrix(r, c)));
        }
        // layOut has left the boxes unchecked, so only the checked ones need copying.
        for (int c : s.checkColumns)
            if (src.CellCheckedAt(r, c) == Check::Checked)
                g.SetCellCheckedRange(t, c, t, c, Check::Checked);
        if (t % Yield_Every == 0)
            ob::forms::DoEvents();
    }
    closeFill(t - 1);
}

void Main003::fillFromDatabase()
{
    Sum = {};
    const bool wood = timber();
    if (!wood)
        Keisan::Mend_Before_Reading(Title);
    ob::dao::Recordset& rs = wood ? RS_qdZaiseki1_1 : RS_qdMitumori2_1;
    if (!rs.isOpen() || rs.recordCount() == 0)
        return;
    const Main003Jouken::Conditions conditions = Main003Jouken::Current();
    const Main003Jouken::Record record = recordOf(rs);
    // Evaluated on the current record. Both passes below use it with the same conditions, so the
    // lines counted are the lines written.
    auto kept = [&] { return wood ? Main003Jouken::Keep_Zaiseki(conditions, record) : Main003Jouken::Keep_Sekisan(conditions, record); };
    // Room first: the lines, an empty row and the subtotal row.
    int count = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        count += kept() ? 1 : 0;
    // Back to the start for the second pass, and also for the case where the fill is refused.
    rs.moveFirst();
    if (count > Max_Lines) {
        tooManyLines();
        return;
    }
    FlexGrid& g = *vsFlexGrid1;
    const FlexGrid::Repaint_Hold held(g);
    const GridWindow::Column_Table& table = Main003Columns::Table(wood);
    int row = 1;
    for (; !rs.eof(); rs.moveNext()) {
        if (!kept())
            continue;
        for (const GridWindow::Column* c : table.Loaded_Columns()) {
            const ob::dao::Field f = rs[c->field];
            if (c->kind == GridWindow::Kind::Check) {
                // A field that is null or 0 needs no write, because the box is already unchecked.
                if (!f.isNull() && f.toDouble() != 0)
                    g.SetCellCheckedRange(row, c->col, row, c->col, Check::Checked);
                continue;
            }
            QString text = plainText(f);
            if (wood && c->col >= 5 && c->col <= 10 && !(f.toDouble() > 0))
                text.clear();   // a dimension, volume or quantity of 0 or less stays empty
            g.SetTextMatrix(row, c->col, text);
        }
        // row already points at the next free row here, so the events are let in when it reaches
        // 100, 200 and so on.
        if (++row % Yield_Every == 0)
            ob::forms::DoEvents();
    }
    // The recordset is not owned here and is left on its first record rather than at its end.
    rs.moveFirst();
    closeFill(row - 1);
}

// Sums the filled lines and writes the subtotal after one empty row. If the sums cannot be formed,
// the lines stay without a subtotal and Sum keeps the zeros the fill started with.
bool Main003::closeFill(int lines)
{
    Main003Subtotal::Sums sums;
    try {
        sums = Main003Subtotal::Sum_Rows(m_cells, sheet(), 1, lines);
    } catch (const ob::rt::RuntimeError&) {
        MsgBox(QStringLiteral("小計が大きすぎるため計算できません。"), Buttons::OK, Title);
        return false;
    }
    Sum = sums;
    // Seven lines put the subtotal in row 9, with row 8 left empty. The message's limit of 7,998
    // lines therefore needs 8,000 rows.
    const int row = lines + 2;
    Main003Subtotal::Write_Subtotal_Row(m_cells, sheet(), row, sums);
    if (row > 100)
        Reset_LineNo();
    return true;
}

// ---- Grid-window commands -------------------------------------------------------------

int Main003::Search_Last_Row() const { return m_contract->Search_Last_Row(); }
void Main003::Main003_Search_Last_Row(int& Last_Row) const { Last_Row = Search_Last_Row(); }
void Main003::Main003_Move_First_Row() { m_contract->Move_First_Row(); }
void Main003::Main003_Move_Last_Row() { m_contract->Move_Last_Row(); }
void Main003::Main003_RemoveItem() { m_contract->RemoveItem(); }
void Main003::Main003_Set_Clipboard(int Shori_flg) { m_contract->Set_Clipboard(Shori_flg); }
void Main003::Main003_Get_Clipboard()
{
    m_pasteLeft = {};
    m_contract->Get_Clipboard();
    // The list is taken out of the member before the message opens, so m_pasteLeft is already
    // empty while the user reads it.
    if (const Number_Input::Paste_Left_Cells left = std::exchange(m_pasteLeft, {}); !left.Empty())
        MsgBox(left.Message(), Buttons::OK, Title);
}

void Main003::Main003_AddItem()
{
    FlexGrid& g = *vsFlexGrid1;
    const int R = g.Row(), S = g.RowSel(), C = g.Col();
    if (R < 1)
        return;
    // As many rows are inserted as are selected: Row 3 and RowSel 5 give three. They go in at R,
    // even when R is the lower end of the selection.
    const int n = std::abs(S - R) + 1;
    for (int i = 0; i < n; ++i)
        g.AddItem(QStringLiteral(" "), R);
    ob::forms::DoEvents();
    Reset_LineNo();
    // Each insertion at R pushes the previous one down, so the new rows are R to R + n − 1.
    uncheckedBoxes(R, R + n - 1);
    ob::forms::DoEvents();
    g.Select(R, C);
}

// The rows below r move up and an empty one joins at the end, so the grid keeps its size. Column 0
// is not rewritten here; callers renumber once they have finished.
void Main003::removeRowKeepingCount(int r)
{
    FlexGrid& g = *vsFlexGrid1;
    g.RemoveItem(r);
    g.AddItem(QString());
    uncheckedBoxes(g.Rows() - 1, g.Rows() - 1);
}

void Main003::Main003_Array()
{
    FlexGrid& g = *vsFlexGrid1;
    const int col = g.Col();
    {
        ScopedFlag<int> busy(Set_Data_FLG, 1);
        const int rows = g.Rows();
        int r = 1, count = 0;
        // Empty rows up to and including the first run of 20 go; the end of
        // the grid counts as empty rows.
        while (count < 20 && r < g.Rows()) {
            if (GridWindow::Row_Is_Empty(m_cells, r, Main003Columns::Empty_Columns)) {
                // r stays where it is, because the next row has just moved into its place. A
                // filled row resets the count, so removed gaps do not add up to 20 across lines.
                g.RemoveItem(r);
                ++count;
            } else {
                count = 0;
                ++r;
            }
        }
        // The grid keeps its rows.
        const int before = g.Rows();
        // Puts back as many rows as were removed; before is then the first of them, and they need
        // their boxes set.
        while (g.Rows() < rows)
            g.AddItem(QString());
        uncheckedBoxes(before, g.Rows() - 1);
        // r has ended on the row after the last line. The minimum matters when the lines reach the
        // end of the grid.
        g.Select(std::min(std::max(r, 1), g.Rows() - 1), col);
    }
    // Stands outside the block because Reset_LineNo() does nothing until the busy flag is
    // released.
    Reset_LineNo();
}

// "a" and "d" sort by the cursor's column, "aa" and "dd" by the first Sort_Key hidden columns,
// which must have been filled beforehand. The subtotal row is taken out first and written anew at
// the end.
void Main003::Main003_Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    FlexGrid& g = *vsFlexGrid1;
    const bool byCursor = Shori_flg == QLatin1String("a") || Shori_flg == QLatin1String("d");
    const bool byKeys = Shori_flg == QLatin1String("aa") || Shori_flg == QLatin1String("dd");
    // A cell being edited is stored, and checked, before its row moves.
    g.FinishEdit();
    {
        ScopedFlag<int> busy(Set_Data_FLG, 1);
        int last = Search_Last_Row();
        if (last <= 1)
            return;
        const int c = g.Col();
        // The row-number column and column 1 are not sorted by; the return comes before the
        // subtotal row is touched.
        if (byCursor && c < 2)
            return;
        // Left in place, the subtotal row would be sorted in among the lines.
        if (const int subtotal = Main003Subtotal::Find_Subtotal_Row(m_cells, sheet(), last))
            removeRowKeepingCount(subtotal);
        // Searched again, because removing the subtotal row shortens the used range.
        last = Search_Last_Row();
        if (last <= 1)
            return;
        using ob::grid::SortSetting;
        if (byCursor) {
            g.SortRows(1, last - 1, c, c,
                       Shori_flg == QLatin1String("a") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
            g.Select(1, c, last - 1, c);
        } else if (byKeys && Sort_Key >= 1) {
            // Three keys with the first sort column at 22 give columns 22 to 24. Counts above 6
            // are cut to 6, and the range ends at the last column of the grid.
            const int c1 = sheet().firstSort, c2 = std::min(c1 + std::min(Sort_Key, 6) - 1, g.Cols() - 1);
            g.SortRows(1, last - 1, c1, c2,
                       Shori_flg == QLatin1String("aa") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
            g.Select(1, 1);
        }
    }
    // Runs after the block has released the busy flag, since the renumbering it may start would
    // otherwise be skipped.
    Main003_Shoukei_Keisan();
    Reset_LineNo();
}

void Main003::Main003_Shoukei_Keisan()
{
    if (recountSubtotal())
        Reset_LineNo();   // the rows below the old subtotal row have moved up
}

// Replaces the subtotal row by a fresh one. True means that rows may have moved and the caller
// should renumber; false means that nothing was changed, either because there are no lines or
// because the sums were too large.
bool Main003::recountSubtotal()
{
    FlexGrid& g = *vsFlexGrid1;
    ScopedFlag<int> busy(Set_Data_FLG, 1);
    int last = Search_Last_Row();
    if (last <= 1)
        return false;
    const Main003Columns::Sheet& s = sheet();
    const int old = Main003Subtotal::Find_Subtotal_Row(m_cells, s, last);
    // The sums first: when one is too large, the old subtotal row stays.
    Main003Subtotal::Sums sums;
    try {
        // The old subtotal row is still in the grid, so its number goes along to keep its figures
        // from being added as a line.
        sums = Main003Subtotal::Sum_Rows(m_cells, s, 1, last - 1, old);
    } catch (const ob::rt::RuntimeError&) {
        MsgBox(QStringLiteral("小計が大きすぎるため計算できません。"), Buttons::OK, Title);
        return false;
    }
    if (old)
        removeRowKeepingCount(old);
    last = Search_Last_Row();
    // The subtotal was the only row in use: it is gone now, so the caller still has to renumber.
    if (last <= 1)
        return true;
    // Row last + 1 must exist before it is written: last = 500 needs at least 502 rows, counting
    // row 0.
    while (g.Rows() <= last + 1) {
        g.AddItem(QString());
        uncheckedBoxes(g.Rows() - 1, g.Rows() - 1);
    }
    Main003Subtotal::Write_Subtotal_Row(m_cells, s, last + 1, sums);
    Sum = sums;
    return true;
}

void Main003::Main003_OutPut_CSV()
{
    ob::forms::FileRequest request;
    request.filter = QStringLiteral("CSV ファイル (*.csv)|*.csv|テキスト ファイル (*.txt)|*.txt|");
    request.fileName = m_lastCsv;
    const std::optional<QString> path = ob::forms::prompter().saveFile(request);
    if (!path || path->isEmpty())
        return;
    // Remembered before writing, so the name is offered again even if the write fails.
    m_lastCsv = *path;
    Main003CSV::Write_CSV_File(m_cells, timber(), *path);
}

void Main003::Set_from_Dentaku()
{
    FlexGrid& g = *vsFlexGrid1;
    const int r = g.Row(), c = g.Col();
    if (r < 1)
        return;
    const Main003Columns::Sheet& s = sheet();
    const bool listed = std::find(s.calculatorColumns.begin(), s.calculatorColumns.end(), c) != s.calculatorColumns.end();
    // These two price columns can be hidden by width 0, and a value must not go into a column the
    // user cannot see.
    const bool shownPrice = (c == s.sellPrice || c == s.purchase) && g.ColWidth(c) != 0;
    if (!listed && !shownPrice)
        return;
    // Taken before the cell is overwritten, because the calculation is given the earlier text as
    // well.
    const Main002Keisan::Edit_Before before{g.TextMatrix(r, c), nullptr};
    g.SetTextMatrix(r, c, ob::rt::NumText(Dentaku_Value));
    calculate(r, c, &before);
}

// ---- Line calculations -----------------------------------------------------------------

void Main003::Sekisan_Keisan_RTN(int Row, int Col, const Main002Keisan::Edit_Before* before)
{
    m_calc.Sekisan_Keisan_RTN(Row, Col, before);
}

void Main003::Zaiseki_Keisan_RTN(int Row, int Col, const Main002Keisan::Edit_Before* before)
{
    m_calc.Zaiseki_Keisan_RTN(Row, Col, before);
    vsFlexGrid1->Select(Row, Col);
    // Sets the flag to 0 outright instead of restoring it, so a call from inside a busy block
    // would end the busy state early.
    Set_Data_FLG = 0;
}

void Main003::calculate(int Row, int Col, const Main002Keisan::Edit_Before* before)
{
    if (timber())
        Zaiseki_Keisan_RTN(Row, Col, before);
    else
        Sekisan_Keisan_RTN(Row, Col, before);
}

// ---- Grid events -----------------------------------------------------------------------

void Main003::textColumnIme(int col)
{
    const bool wood = timber();
    // −1 stands for a column without an IME setting; such a column leaves the grid's state alone.
    // Otherwise a setting of 0 opens the IME and a larger one closes it.
    int flag = -1;
    if (col == 2)
        flag = IME_OFF_FLG1;
    else if (col == 3 && !wood)
        flag = IME_OFF_FLG2;
    else if (col == (wood ? 22 : 17))
        flag = IME_OFF_FLG3;
    if (flag < 0)
        return;
    vsFlexGrid1->SetEditable(true);
    vsFlexGrid1->SetComboList(QString());
    ob::ime::ImeOpen(vsFlexGrid1, flag == 0);
}

void Main003::vsFlexGrid1_BeforeEdit(int Row, int Col, bool& Cancel)
{
    FlexGrid& g = *vsFlexGrid1;
    if (Col == 1) {
        Cancel = true;
        return;
    }
    g.SetEditable(true);
    // The combo list belongs to the grid, not to a column, so it is emptied first; otherwise the
    // list of one column would appear in the next one edited.
    g.SetComboList(QString());
    if (Col == sheet().listColumn)
        g.SetComboList(timber() ? comboList(Toukyu_List, Toukyu_Count) : comboList(Tanni_List, Tanni_Count));
    else
        textColumnIme(Col);
    m_editRow = Row, m_editCol = Col;
    // Kept together with its cell so that AfterEdit can put the text back or pass it to the
    // calculation.
    m_editOld = g.TextMatrix(Row, Col);
}

void Main003::vsFlexGrid1_AfterEdit(int Row, int Col)
{
    FlexGrid& g = *vsFlexGrid1;
    // The stored text counts only for the cell it was taken from; for another cell the old text is
    // taken as empty.
    const QString old = Row == m_editRow && Col == m_editCol ? m_editOld : QString();
    m_editRow = m_editCol = -1;
    // A number cell takes a number only (as the detail-entry screen does).
    if (g.ColDataType(Col) != DataType::Text) {
        const Number_Input::Reading typed =
            Main002Keisan::Number_Cell(g.TextMatrix(Row, Col), g.ColDataType(Col) == DataType::Double);
        if (!typed.ok()) {
            // The cell is restored before the message opens, so the refused text is not left in
            // the grid meanwhile.
            g.SetTextMatrix(Row, Col, old);
            MsgBox(Main002Keisan::Number_Cell_Message(typed, Trim(g.TextMatrix(0, Col))), Buttons::OK, Title);
            return;
        }
        if (typed.text != g.TextMatrix(Row, Col))
            g.SetTextMatrix(Row, Col, typed.text);
    }
    // The calculation runs on the cursor's row. If the cursor has moved on, that row was not the
    // one edited, so its present text serves as the text before.
    const Main002Keisan::Edit_Before before{g.Row() == Row ? old : g.TextMatrix(g.Row(), Col), nullptr};
    calculate(g.Row(), Col, &before);
}

void Main003::vsFlexGrid1_RowColChange()
{
    if (Set_Data_FLG == 1)
        return;
    // Closes the IME left open by the previous column; textColumnIme below opens it again where
    // the new column wants it.
    if (ob::ime::ImeIsOpen(vsFlexGrid1))
        ob::ime::ImeOpen(vsFlexGrid1, false);
    writeRowNumber(vsFlexGrid1->Row());
    textColumnIme(vsFlexGrid1->Col());
}

void Main003::vsFlexGrid1_DblClick()
{
    if (vsFlexGrid1->Col() != 1)
        vsFlexGrid1->EditCell();
}

void Main003::vsFlexGrid1_MouseDown(int Button, int, double, double)
{
    if (Button == 2)
        Main_Window::Current().Popup_Grid_Menu(QCursor::pos());
}

void Main003::vsFlexGrid1_GotFocus() { writeRowNumber(vsFlexGrid1->Row()); }

void Main003::vsFlexGrid1_AfterUserResize(int Row, int)
{
    // Row −1 means that a column was resized, which leaves the heights alone.
    if (Row == -1)
        return;
    const int h = vsFlexGrid1->RowHeight(Row);
    // Dragging one row sets the height of the whole grid, with 300 as the minimum: 240 becomes 300
    // and 450 stays.
    vsFlexGrid1->SetRowHeight(-1, h < 300 ? 300 : h);
}

void Main003::vsFlexGrid1_SelChange()
{
    // With a selection from row 1 to the last row, the other rows take the height of row 1.
    if (vsFlexGrid1->Row() == 1 && vsFlexGrid1->RowSel() == vsFlexGrid1->Rows() - 1)
        vsFlexGrid1->SetRowHeight(-1, vsFlexGrid1->RowHeight(1));
}
