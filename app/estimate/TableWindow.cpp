/*
 * Runs a window whose grid shows one SheetTable. Loading asks about grouped detail and lays out
 * the columns, and has to come before a build, which adds rows but no columns. A build hands the
 * cells to SheetTable::Build and keeps the sums and the base row it returns; a later discount edit
 * recomputes the total from these two and passes it to the main window. While m_busy is set, no
 * cell can be opened for editing. The main window reaches the routines by name through a list of
 * functions.
 */
#include "TableWindow.h"

#include "Keisan_Goukei.h"
#include "Keisan_Shoukei.h"
#include "MainWindowServices.h"
#include "Modu1.h"
#include "Modu1Color.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "runtime/errors.h"

#include <QCursor>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace {

constexpr int Min_Row_Height = 300;
constexpr int Cursor_Col = SheetTable::Col_Name;
constexpr std::uint32_t Alternate_Back = 0xFFFFC0; // BGR: red 192, green 255, blue 255

ob::grid::FlexGrid* New_Grid(QWidget* parent)
{
    auto* g = new ob::grid::FlexGrid(parent);
    g->setObjectName(QStringLiteral("vsFlexGrid1"));
    return g;
}

// Centred counts as text here; the centring itself is set as a column alignment in Set_vsF1. The
// last return covers a value outside the enumeration.
ob::grid::DataType Data_Type(SheetTable::CellKind kind)
{
    switch (kind) {
    case SheetTable::CellKind::Double: return ob::grid::DataType::Double;
    case SheetTable::CellKind::Currency: return ob::grid::DataType::Currency;
    case SheetTable::CellKind::Text:
    case SheetTable::CellKind::Centred: return ob::grid::DataType::Text;
    }
    return ob::grid::DataType::Text;
}

const QString Title = QStringLiteral("注　意");

} // namespace

// m_cells is built on the grid, so vsFlexGrid1 has to be initialised before it, which the order of
// declaration in the class ensures. openFlag is kept as a reference: the caller's variable must
// outlive the window, whose destructor may still write to it.
Table_Window::Table_Window(const QString& name, const QString& caption, SheetTable::Table table, int& openFlag,
                           QWidget* parent)
    : ob::forms::Form(name, parent), vsFlexGrid1(New_Grid(this)), m_table(table), m_openFlag(openFlag),
      m_cells(*vsFlexGrid1)
{
    SetCaption(caption);
    using ob::forms::guardedSlot;
    ob::grid::FlexGrid* g = vsFlexGrid1;
    // The edit guard runs inside the grid's own edit start: it only answers.
    connect(g, &ob::grid::FlexGrid::BeforeEdit, this, [this](int Row, int Col, bool& Cancel) {
        const bool ran = ob::forms::guarded(Name(), QStringLiteral("vsFlexGrid1_BeforeEdit"), [&] {
            if (!Edit_Allowed(Row, Col))
                Cancel = true;
            else
                m_discountText = vsFlexGrid1->TextMatrix(Row, Col);
        });
        // If the guard reports that the check did not run through, the edit is refused, so no cell
        // opens without its old text in m_discountText.
        if (!ran)
            Cancel = true;
    });
    connect(g, &ob::grid::FlexGrid::AfterEdit, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterEdit"),
                        [this](int Row, int Col) { Discount_Edited(Row, Col); }));
    connect(g, &ob::grid::FlexGrid::AfterUserResize, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterUserResize"),
                        [this](int Row, int Col) { After_User_Resize(Row, Col); }));
    connect(g, &ob::grid::FlexGrid::SelChange, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_SelChange"), [this] { Sel_Change(); }));
    connect(g, &ob::grid::FlexGrid::GotFocus, this, guardedSlot(Name(), QStringLiteral("vsFlexGrid1_GotFocus"), [this] {
                const int r = vsFlexGrid1->Row();
                // Row 0 holds the captions and gets no number; a current row outside the grid is
                // skipped.
                if (r > 0 && r < vsFlexGrid1->Rows())
                    vsFlexGrid1->SetTextMatrix(r, 0, QString::number(r));
            }));
    connect(g, &ob::grid::FlexGrid::MouseDown, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_MouseDown"),
                        [this](int Button, int, double, double) { Grid_Mouse_Down(Button); }));
    resize(ob::forms::twipsToPixels(12000), ob::forms::twipsToPixels(6000));
    Modu1::Register_Set_Color_RTN(Name(), [this](short R1, short G1, short B1, short R2, short G2, short B2,
                                                 short SysColor) { Set_Color_RTN(R1, G1, B1, R2, G2, B2, SysColor); });
}

Table_Window::~Table_Window()
{
    // Form_Unload has already cleared the flag of a window closed in the usual way; this covers
    // one destroyed while still loaded.
    if (IsLoaded())
        m_openFlag = 0;
    // The registered function captures this window, so it must not stay registered after the
    // window is gone.
    Modu1::Unregister_Set_Color_RTN(Name());
}

// ---- Load, layout, unload -----------------------------------------------------------

void Table_Window::Form_Load()
{
    const ob::forms::Answer a =
        ob::forms::MsgBox(QStringLiteral("グループ化されたデータが有る場合、内訳を表示しますか？"),
                          ob::forms::Buttons::OKCancel, Caption());
    // Cancel leaves out the detail of grouped levels (1); any other answer shows it (0). Build
    // passes the choice on as groupHide.
    m_groupHide = a == ob::forms::Answer::Cancel ? 1 : 0;
    m_openFlag = 1;
    m_busy = 0;
    m_baseRow = 0;
    m_sums = {};
    vsFlexGrid1->SetRowHeightMin(Min_Row_Height);
    // Sized by the records open at load time. If a later build counts more lines, it adds the rows
    // itself.
    Set_vsF1(SheetTable::Estimate_Reader::Line_Count());
    Modu1::Set_Color_Theme_RTN(Name());
}

void Table_Window::Set_vsF1(int lineCount)
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    const auto& columns = SheetTable::Columns(m_table);
    const int cols = static_cast<int>(columns.size());
    // Shrinking to one row and one column first drops the contents of an earlier layout. The
    // remembered tints belong to those rows, so their list is emptied as well.
    g.SetRows(1);
    g.SetCols(1);
    m_tinted.clear();
    g.SetRows(SheetTable::Initial_Rows(lineCount));
    g.SetCols(cols);
    g.SetBackColorAlternate(ob::forms::bgr(Alternate_Back));
    g.SetEditable(true);
    for (int c = 0; c < cols; ++c)
        g.SetColWidth(c, columns[size_t(c)].width);
    g.SetExtendLastCol(false);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    // Column 0 gets a width above but no caption, type or format: it carries the row numbers.
    for (int c = 1; c < cols; ++c) {
        const SheetTable::Column& col = columns[size_t(c)];
        g.SetTextMatrix(0, c, QString::fromUtf16(col.caption));
        g.SetFixedAlignment(c, ob::grid::AlignCenterCenter);
        g.SetColDataType(c, Data_Type(col.kind));
        g.SetColFormat(c, QString::fromUtf16(col.format));
        if (col.kind == SheetTable::CellKind::Centred)
            g.SetColAlignment(c, ob::grid::AlignCenterCenter);
    }
    g.SetFillStyle(ob::grid::FillStyle::Repeat);
}

void Table_Window::Form_Resize()
{
    ob::forms::guarded(Name(), QStringLiteral("Form_Resize"), [this] {
        Before_Resize();
        if (ScaleHeight() > 3)
            ob::forms::placeTwips(vsFlexGrid1, 0, 0, ScaleWidth(), ScaleHeight());
    });
}

void Table_Window::Form_Unload(int& Cancel)
{
    // A refusal comes before any state changes, so the window stays open with its flag, lines and
    // tints as they were.
    if (Unload_Refused()) {
        Cancel = 1;
        return;
    }
    // Stays set until the next Form_Load puts it back to 0, so Edit_Allowed turns down every cell
    // in between.
    m_busy = 1;
    m_openFlag = 0;
    // The window object stays for the next opening: its lines go now.
    vsFlexGrid1->SetRows(1);
    m_tinted = {};
}

void Table_Window::Show_Maximized()
{
    Windows::Show_Child(*this);
    if (QMdiSubWindow* sub = MdiWindow())
        sub->showMaximized();
}

// ---- Build ----------------------------------------------------------------------------

bool Table_Window::Set_Data_RTN_Sekisan()
{
    // Every subtotal as its level adds up, before anything is read.
    Keisan::Mend_Before_Reading(Title);
    // The reader reads each database table once and keeps its records, so a fresh one is made for
    // each build. Its destructor sets the selected node back to path "0", level 1, after Build has
    // returned.
    SheetTable::Estimate_Reader reader;
    return Build(reader, SheetTable::Estimate_Reader::Has_Lines(), SheetTable::Estimate_Reader::Line_Count());
}

bool Table_Window::Build(SheetTable::Node_Reader& reader, bool hasLines, int lineCount)
{
    // The estimate amount box as the user may have left it: an amount, or told.
    const Number_Input::Reading amount = Modu1::Yen_Reading(Main_Window::Current().Total_Box_Text(0));
    // Leaving here, before anything is reset, keeps the previous table with its sums, tints and
    // discount cell.
    if (!amount.ok()) {
        ob::forms::MsgBox(Number_Input::Cell_Message(amount, QStringLiteral("見積金額")), ob::forms::Buttons::OK, Title,
                          ob::forms::Icon::Exclamation);
        return false;
    }
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    m_sums = {};
    // With the base row at 0, a build that stops further down leaves no editable discount cell;
    // the new value is stored only after success.
    m_baseRow = 0;
    Clear_Tints();
    const int wanted = SheetTable::Initial_Rows(lineCount);
    // Rows are only ever added here; a grid that is already larger keeps its size.
    if (g.Rows() < wanted)
        g.SetRows(wanted);
    SheetTable::Build_Input input;
    input.table = m_table;
    input.groupHide = m_groupHide == 1;
    input.estimateAmount = amount.money;
    input.hasLines = hasLines;
    input.listPrice = List_Price_Base();
    SheetTable::Build_Result result;
    {
        // The flag is held for this block only and is released on every way out, including the
        // return in the catch. After_Build and the selection below run without it.
        const ob::forms::ScopedFlag<int> busy(m_busy);
        try {
            result = SheetTable::Build(m_cells, reader, input);
        } catch (const SheetTable::Read_Error& e) {
            ob::forms::MsgBox(QStringLiteral("見積データを読み込めませんでした。\n") + e.message(),
                              ob::forms::Buttons::OK, Title, ob::forms::Icon::Exclamation);
            return false;
        }
    }
    if (!result.built)
        return false;
    m_sums = result.sums;
    m_baseRow = result.baseRow;
    const int first = SheetTable::Tint_First_Col(m_table), last = SheetTable::Tint_Last_Col(m_table);
    for (const SheetTable::Tint& t : result.tints) {
        g.SetCellBackColorRange(t.row, first, t.row, last, QColor(QRgb(t.rgb)));
        // Remembered so that Clear_Tints can take the colour off these rows before the next build.
        m_tinted.push_back(t.row);
    }
    After_Build();
    if (g.Rows() > 1)
        g.Select(1, 1);
    return true;
}

void Table_Window::Clear_Tints()
{
    const int cols = vsFlexGrid1->Cols();
    // A remembered row may lie past the end if the grid has shrunk since: with 50 rows left (0 to
    // 49), row 60 is skipped.
    for (int r : m_tinted)
        if (r < vsFlexGrid1->Rows())
            vsFlexGrid1->SetCellBackColorRange(r, 0, r, cols - 1, QColor());
    m_tinted.clear();
}

// ---- Rows -----------------------------------------------------------------------------

int Table_Window::Search_Last_Row() const { return SheetTable::Search_Last_Row(m_cells); }

bool Table_Window::Offers(GridWindow::Role role) const { return GridWindow::Roles::All().Has(role); }

void Table_Window::Move_First_Row()
{
    if (vsFlexGrid1->Rows() < 2)
        return;
    vsFlexGrid1->Select(1, Cursor_Col);
    vsFlexGrid1->ShowCell(1, Cursor_Col);
}

void Table_Window::Move_Last_Row()
{
    const int last = Search_Last_Row();
    // Search_Last_Row gives the row after the last line. With 30 lines it is 31 and the cursor
    // goes to row 30; a result of 1 means there is no line to go to.
    if (last < 2)
        return;
    vsFlexGrid1->Select(last - 1, Cursor_Col);
    vsFlexGrid1->ShowCell(last - 1, Cursor_Col);
}

// ---- Discount ---------------------------------------------------------------------------

bool Table_Window::Edit_Allowed(int Row, int Col) const
{
    // The closing rows follow the base row, the discount being the second of them: with a base row
    // of 31, only the amount cell of row 33 can be edited. A base row of 0 means no closing rows
    // and so no editable cell.
    return m_baseRow > 0 && Row == m_baseRow + 2 && Col == SheetTable::Amount_Col(m_table) && m_busy == 0;
}

void Table_Window::Discount_Edited(int Row, int Col)
{
    if (m_baseRow < 1 || Row != m_baseRow + 2 || Col != SheetTable::Amount_Col(m_table))
        return;
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    // The cell takes the discount as a number typed as people type them
    // ("-¥5,000" is -5000, "５，０００" 5000); an empty cell is no discount.
    // A text that is no amount is told, and the cell and the totals keep the
    // discount they had.
    const Number_Input::Reading typed = Number_Input::Read(g.TextMatrix(Row, Col), Number_Input::Range::Money);
    if (!typed.ok()) {
        g.SetTextMatrix(Row, Col, m_discountText);
        ob::forms::MsgBox(Number_Input::Cell_Message(typed, QStringLiteral("値引き")), ob::forms::Buttons::OK, Title,
                          ob::forms::Icon::Exclamation);
        return;
    }
    const ob::rt::Money d = typed.money;
    // Apply_Discount is given the cells and not the amount, so the new discount must stand in its
    // cell before the call.
    g.SetTextMatrix(Row, Col, d.toString());
    std::optional<ob::rt::Money> total;
    try {
        total = SheetTable::Apply_Discount(m_cells, m_table, m_baseRow, m_sums, Cost_Shown());
        // The total becomes the estimate amount: its tax and profit must fit too.
        if (total)
            Keisan::Goukei_Box_Texts(*total);
    } catch (const ob::rt::RuntimeError& e) {
        // Only an overflow is answered here; other runtime errors go on to the guard around the
        // grid's slot.
        if (e.number() != ob::rt::ErrOverflow)
            throw;
        // A total or a figure of the totals panel beyond the money range:
        // the old discount is put back.
        g.SetTextMatrix(Row, Col, m_discountText);
        // If Goukei_Box_Texts was the one to overflow, Apply_Discount had already finished with
        // the new discount. Running it again on the restored text brings the total back in line.
        SheetTable::Apply_Discount(m_cells, m_table, m_baseRow, m_sums, Cost_Shown());
        ob::forms::MsgBox(Number_Input::Cell_Message({Number_Input::Status::Too_Large}, QStringLiteral("値引き")),
                          ob::forms::Buttons::OK, Title, ob::forms::Icon::Exclamation);
        return;
    }
    if (!total)
        return;
    // From now on this is the text a refused entry goes back to.
    m_discountText = d.toString();
    QString amount;
    Modu1::Set_Comma_RTN(total->toString(), amount);
    // Recompute_Totals is passed no amount, so the box has to be filled before it is called.
    Main_Window::Current().Set_Total_Box(0, amount);
    Main_Window::Current().Recompute_Totals();
}

// ---- CSV ----------------------------------------------------------------------------------

void Table_Window::OutPut_CSV()
{
    ob::forms::FileRequest request;
    request.filter = QStringLiteral("CSV ファイル (*.csv)|*.csv|テキスト ファイル (*.txt)|*.txt|");
    request.fileName = m_lastCsv;
    const std::optional<QString> path = ob::forms::prompter().saveFile(request);
    if (!path || path->isEmpty())
        return;
    // Kept before the file is written, so the next dialog proposes this path even if the writing
    // fails.
    m_lastCsv = *path;
    OutPut_CSV_RTN(*path);
}

bool Table_Window::OutPut_CSV_RTN(const QString& Path) { return SheetTable::Write_CSV_File(m_cells, m_table, Path); }

// ---- Grid events -----------------------------------------------------------------------------

void Table_Window::After_User_Resize(int Row, int Col)
{
    (void)Col;
    // Without a row there is no height to pass on to the others.
    if (Row < 0)
        return;
    const int h = vsFlexGrid1->RowHeight(Row);
    // One dragged row sets the height of all of them (row -1), but never below the minimum: a row
    // dragged to 250 gives 300 everywhere, one dragged to 450 gives 450.
    if (h < Min_Row_Height) {
        vsFlexGrid1->SetRowHeight(-1, Min_Row_Height);
        return;
    }
    vsFlexGrid1->SetRowHeight(-1, h);
}

void Table_Window::Sel_Change()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    // Matches a selection that starts in row 1 and ends in the last row, and gives every row the
    // height of the heading. The same rows selected from the bottom up have Row and RowSel swapped
    // and do not match.
    if (g.Row() == 1 && g.RowSel() == g.Rows() - 1)
        g.SetRowHeight(-1, g.RowHeight(0));
}

// Only the second colour and SysColor count, for the fixed cells; the first colour is ignored.
void Table_Window::Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor)
{
    (void)R1, (void)G1, (void)B1;
    vsFlexGrid1->SetBackColorFixed(Modu1::Theme_Color2(short(R2), short(G2), short(B2), short(SysColor)));
}

// ---- Names the main window calls -------------------------------------------------------------

Table_Window::Routine_List Table_Window::Common_Routines(const QString& name,
                                                         const std::function<Table_Window*()>& window)
{
    using Args = const QVariantList&;
    // Each entry asks window() again when it runs and holds no pointer to a window, so the list
    // can outlive any one window. The result is used unchecked: window must give a valid window at
    // every call. For the name Mitumori1 the keys read "Mitumori1.Show" or
    // "Mitumori1.Mitumori1_OutPut_CSV".
    Routine_List list{
        {name + QStringLiteral(".Show"), [window](Args) { window()->Show_Maximized(); return QVariant(); }},
        {name + QStringLiteral(".Set_Data_RTN_Sekisan"),
         [window](Args) { return QVariant(window()->Set_Data_RTN_Sekisan()); }},
        {name + QStringLiteral(".Unload"), [window](Args) { return QVariant(window()->Unload()); }},
        {name + u'.' + name + QStringLiteral("_OutPut_CSV"), [window](Args) { window()->OutPut_CSV(); return QVariant(); }},
        {name + QStringLiteral("_Search_Last_Row"), [window](Args) { return QVariant(window()->Search_Last_Row()); }},
        {name + u'.' + name + QStringLiteral("_Resize"), [window](Args) { window()->Table_Resize(); return QVariant(); }},
    };
    using GridWindow::Role;
    for (Role role : {Role::AddItem, Role::RemoveItem, Role::Set_Clipboard, Role::Get_Clipboard, Role::Array,
                      Role::Sort_RTN, Role::Move_First_Row, Role::Move_Last_Row})
        list.emplace_back(name + u'_' + GridWindow::Role_Name(role), [window, role](Args a) {
            // value() gives an invalid QVariant for an argument the caller left out, so a command
            // can be called with fewer than two.
            GridWindow::Run(*window(), role, a.value(0), a.value(1));
            return QVariant();
        });
    return list;
}

