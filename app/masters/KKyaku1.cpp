/*
 * Keeps the customer table in an editable grid, from which a customer can also be put into one of
 * three numbered slots of the main screen. Loading opens the shared recordset RS_Kokyaku, the
 * first layout fills the grid from it, and closing writes the grid back, refreshes the slots and
 * then closes the recordset, in that order. Text edits and row order wait for closing, whereas a
 * new customer and confirmed deletions reach the table at once. The customer number in each row
 * ties it to its record; a row without one is stored as a new record. Copying, deleting, tidying
 * and sorting go through m_contract, which calls back here to delete records and renumber.
 */
#include "KKyaku1.h"
#include "KKyaku1Columns.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "Modu1Color.h"
#include "MDIForm1.h"
#include "MainWindowServices.h"
#include "RoutineNames.h"
#include "SaveFailure.h"
#include "Routines.h"
#include "Windows.h"

#include "dao/Dao.h"
#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "ime/Ime.h"
#include "runtime/errors.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QCursor>

#include <algorithm>
#include <set>

using namespace Declare1;

// The index 0 to 8 identifies a field throughout: loading, saving and the slot texts all loop over
// it. The CSV headings follow this order while the CSV values follow the grid's columns, so both
// orders must agree.
const std::array<Kokyaku_Field, 9> Kokyaku_Fields{{
    {u"会社名ﾌﾘｶﾞﾅ", 160, u"会社名・ﾌﾘｶﾞﾅ", u"会社名ﾌﾘｶﾞﾅ", 6},
    {u"会社名", 80, u"会社名", u"会社名", 4},
    {u"顧客名ﾌﾘｶﾞﾅ", 160, u"顧客氏名・ﾌﾘｶﾞﾅ", u"顧客名ﾌﾘｶﾞﾅ", 6},
    {u"顧客名", 80, u"顧客氏名", u"顧客名", 4},
    {u"〒番号", 10, u"〒番号", u"〒番号", 3},
    {u"住所", 120, u"住所", u"住所", 4},
    {u"電話", 20, u"電話番号", u"電話", 3},
    {u"FAX", 20, u"ＦＡＸ番号", u"ＦＡＸ", 3},
    {u"備考", 200, u"備考", u"備考", 4},
}};

namespace {

using namespace KKyaku1Columns;
// The limit for editing: this column and those before it refuse typing.
constexpr int Key_Col = Col_No;
// The lower limit for row heights, applied both by the grid and after the user drags a row.
constexpr int Min_Row_Height = 300;
// In twips, like all the sizes Place_Controls computes.
constexpr double Button_Height = 375;

// Gives the recordset's field name for an index of Kokyaku_Fields; the index is not checked, so
// callers must stay within 0 to 8.
QString Field_Name(int i)
{
    return QString::fromUtf16(Kokyaku_Fields[size_t(i)].name);
}

// The postcode, telephone and fax columns take what is typed half-width, the
// input method closed, and the readings take their kana as half-width
// katakana, as in the header screen's boxes; the other columns leave it to
// the user.
void Follow_Column_Ime(ob::grid::FlexGrid& g, int col)
{
    // c may be null, for a column the table does not describe; such a column counts as open and
    // without half-width katakana.
    const GridWindow::Column* c = KKyaku1Columns::Table().At(col);
    const bool open = !(c && c->ime == GridWindow::Ime::Closed);
    // The state is compared first, so moving between columns with the same setting does not switch
    // the input method again.
    if (ob::ime::ImeIsOpen(&g) != open)
        ob::ime::ImeOpen(&g, open);
    // Set on every call, not only for the readings, so that leaving a reading column turns
    // half-width katakana off again.
    ob::ime::ImeHalfKatakana(&g, c && c->ime == GridWindow::Ime::Half_Katakana);
}

} // namespace

namespace {
// Runs in the constructor's initialiser list because m_contract takes a reference to the grid;
// vsFlexGrid1 must therefore be declared ahead of m_contract in the class. The parent window owns
// the grid.
ob::grid::FlexGrid* New_Grid(QWidget* parent)
{
    auto* g = new ob::grid::FlexGrid(parent);
    g->setObjectName(QStringLiteral("vsFlexGrid1"));
    return g;
}

GridWindow::Params Contract_Params()
{
    GridWindow::Params p;
    // The same columns Row_Empty tests, so the contract and the save agree on which rows are
    // empty.
    p.emptyColumns = Table().Empty_Row_Columns();
    p.cursorColumn = First_Field_Col;
    p.firstDataColumn = First_Field_Col;      // the customer number is never copied, cut or pasted over
    p.firstSortableColumn = First_Field_Col;
    p.sortKeyColumn = 0;        // no multi-key sort
    return p;
}
} // namespace

KKyaku1::KKyaku1(QWidget* parent)
    : ob::forms::Form(QStringLiteral("KKyaku1"), parent),
      vsFlexGrid1(New_Grid(this)),
      m_contract(*vsFlexGrid1, Contract_Params(), {})
{
    SetCaption(QStringLiteral("顧客マスタ"));
    GridWindow::Hooks& h = m_contract.hooks();
    // Deleting a row deletes its customer (the command asked first); a
    // customer that is not there any more keeps its row and ends the command.
    h.deleteRecord = [this](int row) {
        const int key = Row_Key(row);
        // A row without a number has no record behind it and counts as removed without touching
        // the table. For a numbered row the answer depends on whether Delete_Customer really
        // deleted something.
        return key <= 0 || Delete_Customer(key) ? GridWindow::Deletion::Removed : GridWindow::Deletion::Stopped;
    };
    h.renumber = [this] { KKyaku1_ReSet_LineNo(); };
    // The order is tied to the switch in Command1_Click: 0 adds a customer, 1 chooses one, 2 only
    // closes.
    static const std::array<QString, 3> captions{QStringLiteral("新　規"), QStringLiteral("選　択"),
                                                 QStringLiteral("ｷｬﾝｾﾙ")};
    for (int i = 0; i < 3; ++i) {
        auto* b = Command1.Add(i, new QPushButton(captions[size_t(i)], this));
        b->setAutoFillBackground(true);
        connect(b, &QPushButton::clicked, this,
                ob::forms::guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i](bool) { Command1_Click(i); }));
    }
    // Every event of the window runs inside the event guard.
    using ob::forms::guardedSlot;
    connect(vsFlexGrid1, &ob::grid::FlexGrid::DblClick, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_DblClick"), [this] {
                if (vsFlexGrid1->Col() != Key_Col)
                    vsFlexGrid1->EditCell();
            }));
    // The customer number is the table's own: never typed over.
    connect(vsFlexGrid1, &ob::grid::FlexGrid::BeforeEdit, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_BeforeEdit"), [](int, int Col, bool& Cancel) {
                // The comparison also covers column 0, which holds the row numbers written by the
                // program.
                if (Col <= Key_Col)
                    Cancel = true;
            }));
    // The input method is set when a cell is entered, so the first key
    // typed into it goes where the rest go.
    connect(vsFlexGrid1, &ob::grid::FlexGrid::RowColChange, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_RowColChange"),
                        [this] { Follow_Column_Ime(*vsFlexGrid1, vsFlexGrid1->Col()); }));
    // Repeated when editing starts, since the user may have switched the input method after
    // entering the cell.
    connect(vsFlexGrid1, &ob::grid::FlexGrid::BeforeEdit, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_BeforeEdit"),
                        [this](int, int Col, bool&) { Follow_Column_Ime(*vsFlexGrid1, Col); }));
    connect(vsFlexGrid1, &ob::grid::FlexGrid::AfterUserResize, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterUserResize"),
                        [this](int Row, int Col) { After_User_Resize(Row, Col); }));
    connect(vsFlexGrid1, &ob::grid::FlexGrid::MouseDown, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_MouseDown"), [](int Button, int, double, double) {
                // Button 2 is the right button. The menu opens at the mouse pointer in screen
                // coordinates, so the position passed with the event is not needed.
                if (Button == 2)
                    Main_Window::Current().Popup_Grid_Menu(QCursor::pos());
            }));
    resize(ob::forms::twipsToPixels(12000), ob::forms::twipsToPixels(6000));
    Modu1::Register_Set_Color_RTN(Name(), [this](short R1, short G1, short B1, short R2, short G2, short B2,
                                                 short SysColor) { Set_Color_RTN(R1, G1, B1, R2, G2, B2, SysColor); });
}

KKyaku1::~KKyaku1()
{
    // The registered function holds a pointer to this window; left registered, a later theme
    // change would call into a destroyed object.
    Modu1::Unregister_Set_Color_RTN(Name());
}

void KKyaku1::Report_Database_Failure(const QString& detail)
{
    ob::forms::MsgBox(QStringLiteral("顧客データを保存できませんでした。\n") + detail, ob::forms::Buttons::OK,
                      QStringLiteral("注　意"), ob::forms::Icon::Exclamation);
}

// ---- Load, layout, unload ---------------------------------------------------------

void KKyaku1::Form_Load()
{
    // Stays 1 until Form_Unload has let the window close; a refused close leaves it at 1.
    KKyaku1_FLG = 1;
    vsFlexGrid1->SetRowHeightMin(Min_Row_Height);
    // Makes the layout call below fill the grid afresh, also when the window is loaded a second
    // time.
    m_prepared = false;
    try {
        // After a failure loading goes on: if the recordset is not open, the grid gets only its
        // headings and closing has nothing to store.
        File1::Open_Kokyaku_TBL();
    } catch (const ob::dao::DaoError& e) {
        ob::forms::MsgBox(QStringLiteral("顧客データを読み込めませんでした。\n") + e.description(),
                          ob::forms::Buttons::OK, QStringLiteral("注　意"), ob::forms::Icon::Exclamation);
    }
    Modu1::Set_Color_Theme_RTN(QStringLiteral("KKyaku1"));
    // The first layout prepares the grid from the table.
    Form_Resize();
}

void KKyaku1::Form_Resize()
{
    ob::forms::guarded(Name(), QStringLiteral("Form_Resize"), [this] { Place_Controls(); });
}

void KKyaku1::Place_Controls()
{
    const double w = ScaleWidth();
    const double h = ScaleHeight();
    // The grid takes what the buttons leave. With a height of 6000 twips the buttons start at 6000
    // - 375 - 1 = 5624 and the grid is 5623 high; the lower limit of 0 covers a window smaller
    // than the buttons.
    const double top = std::max(0.0, h - Button_Height - 1);
    for (int i = 0; i < 3; ++i) {
        // With a width of 12000 the three buttons start at 0, 4000 and 8001.
        const double left = i == 0 ? 0 : i == 1 ? w / 3 : w / 3 * 2 + 1;
        ob::forms::placeTwips(&Command1(i), left, top, w / 3, Button_Height);
    }
    ob::forms::placeTwips(vsFlexGrid1, 0, 0, std::max(0.0, w - 1), std::max(0.0, top - 1));
    // The grid is filled only in the first layout; filling it on later resizes would overwrite
    // unsaved edits. The flag is set before reading, so neither a nested resize nor a failed read
    // starts the filling again.
    if (!m_prepared) {
        m_prepared = true;
        try {
            // Must come before Set_Kokyaku_Data, which fills only the rows that already exist.
            Set_vsF1_Kokyaku();
            Set_Kokyaku_Data();
        } catch (const ob::dao::DaoError&) {
            // The window shows what was read.
        }
    }
    ob::forms::DoEvents();
}

void KKyaku1::Set_vsF1_Kokyaku()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    int n = 0;
    if (RS_Kokyaku.isOpen() && RS_Kokyaku.recordCount() > 0) {
        // A DAO recordset may count only the records visited so far, so the last one is visited
        // before the count is taken.
        RS_Kokyaku.moveLast();
        n = RS_Kokyaku.recordCount();
    }
    // Shrinking to a single cell first lets the grid grow again without the texts of an earlier
    // load.
    g.SetRows(1);
    g.SetCols(1);
    // Row 0 holds the headings, so 3 customers need 4 rows and customer r of the recordset stands
    // in row r.
    g.SetRows(n + 1);
    g.SetCols(Cols);
    g.SetBackColorAlternate(ob::forms::bgr(0xFFFFC0));
    g.SetEditable(true);
    g.SetColWidth(0, Row_Number_Width);
    for (const GridWindow::Column& c : Table().Columns())
        g.SetColWidth(c.col, c.width);
    g.SetExtendLastCol(true);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    for (int r = 1; r <= n; ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
    for (const GridWindow::Column& c : Table().Columns())
        g.SetTextMatrix(0, c.col, c.caption);
    for (int c = 1; c <= Last_Col; ++c)
        g.SetFixedAlignment(c, ob::grid::AlignCenterCenter);
    // With headings alone there is no data row to select.
    if (g.Rows() > 1)
        g.Select(1, First_Field_Col);
}

void KKyaku1::Set_Kokyaku_Data()
{
    if (!RS_Kokyaku.isOpen() || RS_Kokyaku.recordCount() == 0)
        return;
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    RS_Kokyaku.moveFirst();
    // Bounded by both the recordset and the grid, so a record beyond the counted rows is not
    // written outside the grid.
    for (int r = 1; !RS_Kokyaku.eof() && r < g.Rows(); ++r) {
        g.SetTextMatrix(r, Key_Col, QString::number(RS_Kokyaku.field(QStringLiteral("顧客NO")).toLong()));
        for (int i = 0; i < 9; ++i) {
            const ob::dao::Field f = RS_Kokyaku.field(Field_Name(i));
            const QString v = f.toText();
            // A null or empty field leaves the cell as the layout made it.
            if (!f.isNull() && !v.isEmpty())
                g.SetTextMatrix(r, Col_Of_Field(i), v);
        }
        RS_Kokyaku.moveNext();
    }
}

void KKyaku1::Form_Unload(int& Cancel)
{
    Cancel = 0;
    // A grid that could not be stored stays open with every change, for
    // the next try (unless the program ends and the user leaves it).
    std::optional<Save_Failure::Failure> failure;
    ob::forms::guarded(Name(), QStringLiteral("Form_Unload"), [&] { failure = UpDate_Kokyaku_TBL(); });
    if (failure && !Save_Failure::Leave_Unstored(*failure, QStringLiteral("顧客マスタの変更を破棄して終了しますか？"))) {
        Cancel = 1;
        return;
    }
    // The slots take their texts from the grid, so they are refreshed only once it is stored; when
    // the user discards the changes they keep what they showed.
    if (!failure)
        ob::forms::guarded(Name(), QStringLiteral("Form_Unload"), [this] { Show_Stored_In_Slots(); });
    // Closed last, because the store above works on the open recordset.
    ob::forms::guarded(Name(), QStringLiteral("Form_Unload"), [] { File1::Close_Kokyaku_TBL(); });
    KKyaku1_FLG = 0;
}

// ---- Rows, keys and deletions ---------------------------------------------------

int KKyaku1::Row_Key(int row) const
{
    try {
        // Returns 0 for "no customer", which every caller relies on. An empty cell gives 0 and
        // "12" gives 12; "3000000000" lies above the int range and also gives 0, so the conversion
        // cannot overflow.
        const double v = ob::rt::Val(vsFlexGrid1->TextMatrix(row, Key_Col));
        return (v >= 1 && v <= 2147483647.0) ? int(v) : 0;
    } catch (const ob::rt::RuntimeError&) {
        return 0;
    }
}

bool KKyaku1::Row_Empty(int row) const
{
    // Only the table's empty-row columns decide, so a row can carry a customer number and still
    // count as empty.
    return GridWindow::Row_Is_Empty(GridWindow::FlexCells(*vsFlexGrid1), row, Table().Empty_Row_Columns());
}

int KKyaku1::Count_Estimates_Referring(const std::vector<int>& customerNos)
{
    const std::set<int> keys(customerNos.begin(), customerNos.end());
    int count = 0;
    ob::dao::Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("積算1"));
    if (rs.recordCount() == 0)
        return 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        for (const char16_t* f : {u"顧客NO1", u"顧客NO2", u"顧客NO3"}) {
            // An estimate counts once, however many of its three customer fields match: with
            // customers 5 and 7 to be deleted, one naming both adds 1. Confirm_Delete passes
            // positive numbers only, so a field holding 0 never matches.
            if (keys.count(rs.field(QString::fromUtf16(f)).toLong())) {
                ++count;
                break;
            }
        }
    }
    rs.close();
    return count;
}

bool KKyaku1::Confirm_Delete(const std::vector<int>& keys)
{
    std::vector<int> stored;
    // Rows without a stored customer are left out: keys 0, 12 and 15 ask about 2 customers. If
    // none remain, the answer is yes without a question.
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(stored), [](int k) { return k > 0; });
    if (stored.empty())
        return true;
    int estimates = 0;
    try {
        estimates = Count_Estimates_Referring(stored);
    } catch (const ob::dao::DaoError&) {
        // The count only adds a line to the question; when it cannot be read, the question is
        // asked without that line.
        estimates = 0;
    }
    QString text = QStringLiteral("顧客 %1 件を削除します。\n").arg(stored.size());
    if (estimates > 0)
        text += QStringLiteral("この顧客を指定している見積 %1 件の顧客欄は空欄になります。\n").arg(estimates);
    text += QStringLiteral("よろしいですか？");
    return ob::forms::MsgBox(text, ob::forms::Buttons::OKCancel, QStringLiteral("注　意"),
                             ob::forms::Icon::Question)
        == ob::forms::Answer::OK;
}

// False means no record was deleted, for instance because the customer is already gone. Database
// errors pass through to the caller, which reports them.
bool KKyaku1::Delete_Customer(int key)
{
    int Deleted = 0;
    File1::Delete_Kokyaku_RTN(key, Deleted);
    return Deleted != 0;
}

void KKyaku1::KKyaku1_RemoveItem()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    if (g.Rows() <= 1)
        return;
    // Row and RowSel are the two ends of the selection in either order: Row 5 with RowSel 2 gives
    // rows 2 to 5. The limits keep the heading row out and stay within the grid.
    const int top = std::max(1, std::min(g.Row(), g.RowSel()));
    const int bottom = std::min(g.Rows() - 1, std::max(g.Row(), g.RowSel()));
    std::vector<int> keys;
    for (int r = top; r <= bottom; ++r)
        keys.push_back(Row_Key(r));
    try {
        // One question covers the whole selection; the contract then deletes the records row by
        // row through the deleteRecord hook.
        if (!Confirm_Delete(keys))
            return;
        m_contract.RemoveItem();
    } catch (const ob::dao::DaoError& e) {
        Report_Database_Failure(e.description());
        // Some rows may already be gone when the error comes, so the remaining ones are numbered
        // again.
        KKyaku1_ReSet_LineNo();
    }
}

std::vector<int> KKyaku1::Keys_Tidy_Removes() const
{
    // The empty rows among the used rows, then up to twenty empty rows
    // behind them (the contract's tidy).
    const ob::grid::FlexGrid& g = *vsFlexGrid1;
    const int usedEnd = m_contract.Search_Last_Row();
    std::vector<int> keys;
    // Must follow the range the contract's tidy works on, because the user is asked before it
    // runs. If the search returns 30, rows 1 to 49 are tested.
    for (int r = 1; r < g.Rows() && r < usedEnd + 20; ++r) {
        // Row_Key may add 0 here for a row without a customer; Confirm_Delete drops it.
        if (Row_Empty(r))
            keys.push_back(Row_Key(r));
    }
    return keys;
}

void KKyaku1::KKyaku1_Array()
{
    if (vsFlexGrid1->Rows() <= 1)
        return;
    try {
        // If the empty rows hold no stored customers, the tidy goes ahead without a question.
        if (!Confirm_Delete(Keys_Tidy_Removes()))
            return;
        m_contract.Array();
    } catch (const ob::dao::DaoError& e) {
        Report_Database_Failure(e.description());
        KKyaku1_ReSet_LineNo();
    }
}

void KKyaku1::KKyaku1_Set_Clipboard(int Shori_flg)
{
    // With only the heading row there is nothing to copy or cut; Get_Clipboard has the same test,
    // so a paste needs an existing row.
    if (vsFlexGrid1->Rows() > 1)
        m_contract.Set_Clipboard(Shori_flg);
}

void KKyaku1::KKyaku1_Get_Clipboard()
{
    if (vsFlexGrid1->Rows() > 1)
        m_contract.Get_Clipboard();
}

// Sort_Key is not used, since this grid has no multi-key sort; 0 is passed on instead. The
// resulting order becomes permanent at closing, when each row's position is stored in ソートNO.
void KKyaku1::KKyaku1_Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    // "a" and "d" only; any other value renumbers.
    if (Shori_flg == QStringLiteral("a") || Shori_flg == QStringLiteral("d"))
        m_contract.Sort_RTN(Shori_flg, 0);
    else
        ReSet_LineNo_Sort();
}

void KKyaku1::KKyaku1_ReSet_LineNo()
{
    for (int r = 1; r < vsFlexGrid1->Rows(); ++r)
        vsFlexGrid1->SetTextMatrix(r, 0, QString::number(r));
    ob::forms::DoEvents();
}

void KKyaku1::ReSet_LineNo_Sort()
{
    for (int r = 0; r < vsFlexGrid1->Rows(); ++r)
        vsFlexGrid1->SetTextMatrix(r, 0, QString::number(r));
    ob::forms::DoEvents();
    // The loop starts at row 0 and so writes "0" into the heading corner, which is emptied again
    // here.
    vsFlexGrid1->SetTextMatrix(0, 0, QString());
}

void KKyaku1::After_User_Resize(int Row, int Col)
{
    // A negative row means a column was resized, which leaves the row heights alone.
    if (Row < 0)
        return;
    const int h = std::max(vsFlexGrid1->RowHeight(Row), Min_Row_Height);
    // Row -1 addresses all rows, so dragging one row gives every row its height, at least 300: a
    // row dragged to 200 sets them all to 300.
    vsFlexGrid1->SetRowHeight(-1, h);
}

// ---- Buttons ------------------------------------------------------------------------

void KKyaku1::Command1_Click(int Index)
{
    switch (Index) {
    case 0:
        New_Customer();
        break;
    case 1:
        // Comes before Unload, while the grid still has its current row. The refresh after the
        // save then already sees the newly chosen number. The window closes even when the row had
        // nothing to choose.
        Set_Main001_Kokyaku();
        Unload();
        break;
    case 2:
        Unload();
        ob::forms::DoEvents();
        break;
    default:
        break;
    }
}

void KKyaku1::New_Customer()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    try {
        RS_Kokyaku.addNew();
        // Read between addNew and update: the new record is current only until update, after which
        // DAO returns to the earlier one.
        const int no = RS_Kokyaku.field(QStringLiteral("顧客NO")).toLong();
        // The record is stored at once with its number alone; its texts follow at closing, when
        // the save finds it by that number. If its names stay empty, closing offers to delete it.
        RS_Kokyaku.update();
        // The row count is also the index of the next row: with rows 0 to 3 present, the new
        // customer goes into row 4.
        const int r = g.Rows();
        g.AddItem(QStringLiteral(" "), r);
        g.SetTextMatrix(r, 0, QString::number(r));
        g.SetTextMatrix(r, Key_Col, QString::number(no));
        // The new customer is typed in at once: the cursor stands in its
        // first box, in view, with the focus on the grid.
        g.Select(r, First_Field_Col);
        g.ShowCell(r, First_Field_Col);
        g.setFocus(Qt::OtherFocusReason);
    } catch (const ob::dao::DaoError& e) {
        try {
            // Drops the addNew that may still be pending, so the recordset can be used again. An
            // error from the cancel itself is ignored in favour of the one reported below.
            RS_Kokyaku.cancelUpdate();
        } catch (const ob::dao::DaoError&) {
        }
        Report_Database_Failure(e.description());
    }
}

void KKyaku1::Set_Main001_Kokyaku()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    const int r = g.Row();
    if (r < 1 || r >= g.Rows())
        return;
    // A row with neither a company name nor a customer name is not a choice; the slot keeps its
    // customer.
    if (ob::rt::Trim(g.TextMatrix(r, Col_Kaisha)).isEmpty() && ob::rt::Trim(g.TextMatrix(r, Col_Kokyaku)).isEmpty())
        return;
    // Kokyaku_Sele says which slot is being filled, 1 to 3. Any other value gives a null pointer,
    // and nothing is changed.
    int* number = Kokyaku_Sele == 1 ? &Kokyaku_No1 : Kokyaku_Sele == 2 ? &Kokyaku_No2
                                                     : Kokyaku_Sele == 3 ? &Kokyaku_No3 : nullptr;
    if (!number)
        return;
    *number = Row_Key(r);
    Show_In_Slot(Kokyaku_Sele, r);
    ob::forms::DoEvents();
}

void KKyaku1::Show_In_Slot(int slot, int row)
{
    QStringList texts;
    // The receiver gets the nine trimmed texts in the order of Kokyaku_Fields, so its own order
    // must match.
    for (int k = 0; k < 9; ++k)
        texts << ob::rt::Trim(vsFlexGrid1->TextMatrix(row, Col_Of_Field(k)));
    Routines::Call(Routine_Names::Main001_Set_Slot_Texts, {slot, texts});
}

void KKyaku1::Show_Stored_In_Slots()
{
    const std::array<int, 3> numbers{Kokyaku_No1, Kokyaku_No2, Kokyaku_No3};
    for (int r = 1; r < vsFlexGrid1->Rows(); ++r) {
        if (Row_Empty(r))
            continue;
        // All three slots are compared, since more than one may name the same customer. The test
        // for a positive number keeps an empty slot from matching a row without a key, which also
        // yields 0.
        for (int slot = 1; slot <= 3; ++slot)
            if (numbers[size_t(slot - 1)] > 0 && numbers[size_t(slot - 1)] == Row_Key(r))
                Show_In_Slot(slot, r);
    }
}

// ---- Save at closing ----------------------------------------------------------------

std::optional<Save_Failure::Failure> KKyaku1::UpDate_Kokyaku_TBL()
{
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    // Ending the cell edit below moves the cursor to row 1, so the user's position is kept here
    // and restored on each way out after the recordset check.
    const int keepRow = g.Row(), keepCol = g.Col();
    if (g.Rows() > 1)
        g.SetRow(1);   // ends a cell edit in progress, keeping its text
    // No value means no failure, so without an open recordset the window may close.
    if (!RS_Kokyaku.isOpen())
        return std::nullopt;
    // Reads the exception being handled, so it may only be called inside a catch block.
    const auto failed = [] {
        return Save_Failure::Failure_Of(QStringLiteral("顧客データを保存できませんでした。"), std::current_exception(),
                                        DB_Sekisan_Path);
    };

    // Rows whose company and customer names were emptied: their customers
    // are deleted only after the user's OK; otherwise they stay as stored.
    std::vector<int> emptied;
    for (int r = 1; r < g.Rows(); ++r) {
        if (Row_Empty(r) && Row_Key(r) > 0)
            emptied.push_back(Row_Key(r));
    }
    bool deleteEmptied = false;
    try {
        // Runs ahead of the transaction below, not within it. The rows stay in the grid, but the
        // save skips them as empty and so does not add the deleted customers again.
        deleteEmptied = !emptied.empty() && Confirm_Delete(emptied);
        if (deleteEmptied) {
            for (int key : emptied)
                Delete_Customer(key);
        }
    } catch (const ob::dao::DaoError&) {
        g.Select(std::min(keepRow, g.Rows() - 1), keepCol);
        return failed();
    }

    std::optional<Save_Failure::Failure> failure;
    try {
        // All rows are stored together or none: an error in any row leaves the lambda and ends the
        // transaction as failed.
        File1::In_Transaction(DB_Sekisan, [&] {
            for (int i = 1; i < g.Rows(); ++i) {
                // Also keeps a customer whose deletion the user declined: its emptied names never
                // reach the table.
                if (Row_Empty(i))
                    continue;
                const int key = Row_Key(i);
                int found = 0;
                // A successful search makes the found record current, and that is the one edit()
                // below changes. A row without a number, or whose record is gone, is added as new.
                if (key >= 1)
                    File1::Find_Kokyaku_No(key, found);
                if (found)
                    RS_Kokyaku.edit();
                else
                    RS_Kokyaku.addNew();
                // Records the grid order. Skipped empty rows leave gaps: used rows 1 and 3 get 1
                // and 3.
                RS_Kokyaku.field(QStringLiteral("ソートNO")).setValue(i);
                for (int f = 0; f < 9; ++f) {
                    // The grid does not limit what is typed; a text longer
                    // than its field is stored up to the field's size.
                    RS_Kokyaku.field(Field_Name(f))
                        .setValue(g.TextMatrix(i, Col_Of_Field(f)).left(Kokyaku_Fields[size_t(f)].size));
                }
                RS_Kokyaku.update();
            }
        });
        ob::forms::DoEvents();
    } catch (const ob::dao::DaoError&) {
        failure = failed();
        // The error may have struck between edit or addNew and update. The pending change is
        // dropped so the next try can start; without one, DAO would raise an error on the cancel,
        // hence the test.
        if (RS_Kokyaku.isOpen() && RS_Kokyaku.editMode() != ob::dao::Recordset::EditMode::None)
            RS_Kokyaku.cancelUpdate();
    }
    g.Select(std::min(keepRow, g.Rows() - 1), keepCol);
    return failure;
}

// ---- CSV ------------------------------------------------------------------------------

QString KKyaku1::CSV_Line(const QStringList& fields)
{
    QStringList quoted;
    // Each field is quoted and quotes inside it are doubled, so 5"A becomes "5""A" and commas in
    // an address do not split it. The loop copies each text because replace changes it in place.
    for (QString f : fields)
        quoted << u'"' + f.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return quoted.join(u',');
}

QString KKyaku1::CSV_Text() const
{
    const QString crlf = QStringLiteral("\r\n");
    QStringList header;
    for (const Kokyaku_Field& f : Kokyaku_Fields)
        header << QString::fromUtf16(f.csvName);
    QString text = CSV_Line(header) + crlf;
    // Writes the rows as they stand in the grid, unsaved edits and empty rows included. The
    // customer number is left out.
    for (int r = 1; r < vsFlexGrid1->Rows(); ++r) {
        QStringList fields;
        for (int c = First_Field_Col; c <= Last_Col; ++c)
            fields << ob::rt::Trim(vsFlexGrid1->TextMatrix(r, c));
        text += CSV_Line(fields) + crlf;
    }
    return text;
}

bool KKyaku1::Write_CSV_RTN(const QString& Path)
{
    if (vsFlexGrid1->Rows() <= 1) {
        ob::forms::MsgBox(QStringLiteral("データがありません。"));
        return false;
    }
    QString message;
    if (!ob::rt::writeTextFile(Path, CSV_Text(), &message)) {
        ob::forms::MsgBox(QStringLiteral("CSV ファイルを作成できませんでした。\n") + message, ob::forms::Buttons::OK,
                          QStringLiteral("CSV 変換"), ob::forms::Icon::Exclamation);
        return false;
    }
    return true;
}

void KKyaku1::KKyaku1_OutPut_CSV()
{
    ob::forms::FileRequest request;
    request.filter = QStringLiteral("CSV ファイル (*.csv)|*.csv|テキスト ファイル (*.txt)|*.txt");
    request.fileName = m_lastCsv;
    const std::optional<QString> path = ob::forms::prompter().saveFile(request);
    if (!path || path->isEmpty())
        return;
    // Remembered before writing, so the next dialog proposes this name even if the file could not
    // be written.
    m_lastCsv = *path;
    Write_CSV_RTN(*path);
}

// ---- Names the main window calls -----------------------------------------------------

std::vector<std::pair<QString, KKyaku1::Routine>> KKyaku1::Routine_Table(const std::function<KKyaku1*()>& window)
{
    using Args = const QVariantList&;
    // The entries hold a function that finds the window, not a pointer to it, so they can be
    // registered before the window exists and look it up afresh on each call.
    std::vector<std::pair<QString, Routine>> table{
        {Routine_Names::KKyaku1_Show, [window](Args) { Windows::Show_Child(*window()); }},
        {Routine_Names::KKyaku1_Unload, [window](Args) { window()->Unload(); }},
        {Routine_Names::KKyaku1_KKyaku1_OutPut_CSV, [window](Args) { window()->KKyaku1_OutPut_CSV(); }},
    };
    // The grid commands the master offers, "KKyaku1_<role>".
    using GridWindow::Role;
    // A missing argument reaches Run as an invalid QVariant, because value() does not fail beyond
    // the end of the list; commands without arguments can share this entry.
    for (Role role : {Role::RemoveItem, Role::Set_Clipboard, Role::Get_Clipboard, Role::Array, Role::Sort_RTN})
        table.push_back({QStringLiteral("KKyaku1_") + GridWindow::Role_Name(role),
                         [window, role](Args a) { GridWindow::Run(*window(), role, a.value(0), a.value(1)); }});
    return table;
}

KKyaku1* KKyaku1::Instance()
{
    return Windows::Single<KKyaku1>();
}

void KKyaku1::Register_Routines() { Windows::Register_Routines(Routine_Table(&Instance)); }

// ---- Theme -----------------------------------------------------------------------------

void KKyaku1::Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor)
{
    // The first colour goes to the buttons, the second to the grid's fixed cells; the alternate
    // row colour set at load is not touched.
    const QColor c1 = Modu1::Theme_Color1(short(R1), short(G1), short(B1), short(SysColor));
    const QColor c2 = Modu1::Theme_Color2(short(R2), short(G2), short(B2), short(SysColor));
    Command1.ForEach([&](int, QPushButton& b) { ob::forms::SetBackColor(&b, c1); });
    vsFlexGrid1->SetBackColorFixed(c2);
}
