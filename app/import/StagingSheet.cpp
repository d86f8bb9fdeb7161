/*
 * Builds and runs the frame of grid and buttons that the staging sheets derive from, and gives
 * their moves access to the detail screen's grid. Lay_Out_Grid fixes the column order (row
 * numbers, visible columns, sort columns, kept columns), and First_Sort_Column and the sorts work
 * out their positions from it. Set_Sort_Key has to fill the sort columns before Sort_RTN orders by
 * them with "aa" or "dd". Detail_Screen_Target writes to the live grid, while its Try_Line
 * rehearses a line on a Scratch_Line in memory.
 */
#include "StagingSheet.h"

#include "Declare1.h"
#include "Main002.h"
#include "MainWindowServices.h"
#include "Modu1Color.h"
#include "Routines.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

using namespace ob::forms;
using ob::grid::FlexGrid;

namespace {
constexpr int Button_Height = 525;
constexpr int Least_Row_Height = 300;
} // namespace

Staging_Sheet::Staging_Sheet(const QString& name, const QStringList& buttons, int hiddenAfterSort, QWidget* parent)
    : Form(name, parent), hiddenAfterSort_(hiddenAfterSort)
{
    Windows::Set_Current(name, this);
    SetCaption(name);
    vsFlexGrid1 = new FlexGrid(this);
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    vsFlexGrid1->SetEditable(false);
    // No cell takes typing: Tab leaves the grid for the buttons (and the
    // rows selected stay selected).
    vsFlexGrid1->setTabKeyNavigation(false);
    // A caption's place in the list is the Index its Command1_Click receives, so reordering the
    // captions changes what a derived sheet is told.
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = Command1.Add(i, new QPushButton(buttons[i], this));
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { Command1_Click(i); }));
        Bind_Button_Key(*b);
    }
    Wire_Row_Events();
}

// Each button is pressed by a key of its own while the sheet is the active
// window; the tooltip names it.
void Staging_Sheet::Bind_Button_Key(QPushButton& button)
{
    // The captions are compared exactly, full-width blanks included; a button whose text is not in
    // this table gets neither key nor tooltip.
    static const struct {
        const char16_t* caption;
        QKeyCombination key;
        const char* keyText;
    } keys[] = {
        {u"移　　動", Qt::ALT | Qt::Key_M, "Alt+M"},
        {u"移　　動　（材　積）", Qt::ALT | Qt::Key_Z, "Alt+Z"},
        {u"移動条件設定", Qt::ALT | Qt::Key_J, "Alt+J"},
        {u"終　　了", Qt::ALT | Qt::Key_X, "Alt+X"},
    };
    const QString caption = button.text();
    const auto* k = std::find_if(std::begin(keys), std::end(keys),
                                 [&](const auto& k) { return caption == QString::fromUtf16(k.caption); });
    if (k == std::end(keys))
        return;
    QString plain = caption;
    plain.remove(u'　');
    button.setToolTip(plain + QStringLiteral(" (") + QString::fromLatin1(k->keyText) + u')');
    auto* shortcut = new QShortcut(QKeySequence(k->key), this);
    // The key works only while the focus is in this sheet or a child of it, so that two open
    // sheets with the same key do not make it ambiguous.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Holding the key down must not start the same command again and again.
    shortcut->setAutoRepeat(false);
    // The handler goes through click() so that key and mouse take the same path. click() ignores a
    // disabled button by itself, but not a hidden one.
    connect(shortcut, &QShortcut::activated, this, guardedSlot(Name(), QStringLiteral("Command1_Click"), [&button] {
                if (button.isEnabled() && button.isVisible())
                    button.click();
            }));
}

void Staging_Sheet::Wire_Row_Events()
{
    FlexGrid* g = vsFlexGrid1;
    connect(g, &FlexGrid::BeforeEdit, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_BeforeEdit"), [](int, int, bool& Cancel) { Cancel = true; }));
    connect(g, &FlexGrid::MouseDown, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_MouseDown"), [](int Button, int, double, double) {
                if (Button == 2)
                    Main_Window::Current().Popup_Staging_Menu(QCursor::pos());
            }));
    connect(g, &FlexGrid::GotFocus, this, guardedSlot(Name(), QStringLiteral("vsFlexGrid1_GotFocus"), [g] {
                if (g->Row() >= 1 && g->Row() < g->Rows())
                    g->SetTextMatrix(g->Row(), 0, QString::number(g->Row()));
            }));
    connect(g, &FlexGrid::AfterUserResize, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterUserResize"), [g](int Row, int) {
                // Row -1 names no single row whose height could be spread. Otherwise a row dragged
                // to 200 gives all rows 300, and one dragged to 450 gives them 450.
                if (Row == -1)
                    return;
                g->SetRowHeight(-1, std::max(g->RowHeight(Row), Least_Row_Height));
            }));
    connect(g, &FlexGrid::SelChange, this, guardedSlot(Name(), QStringLiteral("vsFlexGrid1_SelChange"), [g] {
                // With a single data row, selecting that row already meets this test.
                if (g->Rows() > 1 && g->Row() == 1 && g->RowSel() == g->Rows() - 1)
                    g->SetRowHeight(-1, g->RowHeight(0));
            }));
}

void Staging_Sheet::Make_Room()
{
    if (Main002* detail = Main002::Instance())
        detail->Main002_Resize(Name());
}

void Staging_Sheet::After_Close()
{
    if (Main002* detail = Main002::Instance())
        if (QMdiSubWindow* sub = detail->MdiWindow())
            sub->showMaximized();
}

// The target window makes room before the sheet takes its place, and the flag is already 1 when a
// derived sheet's Loaded runs.
void Staging_Sheet::Form_Load()
{
    Make_Room();
    Sheet_Resize();
    Set_Open_Flag(1);
    Loaded();
}

void Staging_Sheet::Set_Open_Flag(int value) const
{
    if (int* flag = Windows::Open_Flag(Name()))
        *flag = value;
}

void Staging_Sheet::Lay_Out_Grid(int rows, const std::vector<Staging_Column>& columns, const QString& sortHeader)
{
    using ob::grid::DataType;
    FlexGrid& g = *vsFlexGrid1;
    const int visible = int(columns.size());
    // Shrinks to the header cell first, so that the grid does not grow from the cells of an
    // earlier filling.
    g.SetRows(1);
    g.SetCols(1);
    // The header row stays even when a caller asks for 0 rows.
    g.SetRows(std::max(rows, 1));
    // With 8 visible columns and 1 kept after the sort there are 1 + 8 + 6 + 1 = 16 columns;
    // First_Sort_Column gets back 16 - 1 - 6 = 9, the column right after the visible ones. A
    // change to this sum has to be made there too.
    g.SetCols(1 + visible + Sort_Columns + hiddenAfterSort_);
    g.SetBackColorAlternate(QColor(192, 255, 255));
    g.SetExtendLastCol(false);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    g.SetFillStyle(ob::grid::FillStyle::Repeat);
    g.SetColWidth(0, 600);
    g.SetTextMatrix(0, 0, QString());
    for (int i = 0; i < visible; ++i) {
        const Staging_Column& col = columns[i];
        const int c = i + 1;
        g.SetColWidth(c, col.width);
        g.SetTextMatrix(0, c, col.header);
        g.SetFixedAlignment(c, 4);
        switch (col.kind) {
        case Staging_Cell::Text: break;
        case Staging_Cell::Centred_Text: g.SetColAlignment(c, 4); break;
        case Staging_Cell::Double: g.SetColDataType(c, DataType::Double); break;
        case Staging_Cell::Currency:
            g.SetColDataType(c, DataType::Currency);
            g.SetColFormat(c, QStringLiteral("#,###"));
            break;
        case Staging_Cell::Check:
            g.SetColDataType(c, DataType::Boolean);
            g.SetColAlignment(c, 4);
            // A grid of the header alone has no range from row 1 to the last row to set.
            if (g.Rows() > 1)
                g.SetCellCheckedRange(1, c, g.Rows() - 1, c, ob::grid::Check::Unchecked);
            break;
        }
    }
    // Width 0 hides the sort columns and the kept ones; only the sort columns get a header.
    for (int k = 1; k <= Sort_Columns + hiddenAfterSort_; ++k) {
        g.SetColWidth(visible + k, 0);
        if (k <= Sort_Columns)
            g.SetTextMatrix(0, visible + k, sortHeader.arg(k));
    }
}

// Needs taken in ascending order without duplicates. For {2, 3, 4, 7} and offset 1 it removes rows
// 8 to 8, then 3 to 5; going forwards, the first removal would shift the rows still to be taken.
void Staging_Sheet::Remove_Taken_Rows(const std::vector<int>& taken, int offset)
{
    // The last run first, so that the rows before it keep their places.
    for (auto end = taken.rbegin(); end != taken.rend();) {
        auto start = end;
        while (std::next(start) != taken.rend() && *std::next(start) == *start - 1)
            ++start;
        vsFlexGrid1->RemoveItems(*start + offset, *end + offset);
        end = std::next(start);
    }
}

// The list of texts only grows, and entry 0 is there to keep index and row number equal. Raising
// from to at least 1 protects the header's cell.
void Staging_Sheet::Set_LineNo_RTN(int from)
{
    const int rows = vsFlexGrid1->Rows();
    for (int r = int(lineNumbers_.size()); r < rows; ++r)
        lineNumbers_.push_back(QString::number(r));
    for (int r = std::max(from, 1); r < rows; ++r)
        vsFlexGrid1->SetTextMatrix(r, 0, lineNumbers_[size_t(r)]);
}

// This is a count, so the last data row is one less, and a value of 1 means that there are no data
// rows.
int Staging_Sheet::Search_Last_Row() const { return vsFlexGrid1->Rows(); }

int Staging_Sheet::First_Sort_Column() const { return vsFlexGrid1->Cols() - hiddenAfterSort_ - Sort_Columns; }

bool Staging_Sheet::Offers(GridWindow::Role role) const
{
    using GridWindow::Role;
    return role == Role::Sort_RTN || role == Role::Move_First_Row || role == Role::Move_Last_Row
           || role == Role::Search_Last_Row;
}

void Staging_Sheet::Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    FlexGrid& g = *vsFlexGrid1;
    const int last = Search_Last_Row();
    if (last <= 1)
        return;
    using ob::grid::SortSetting;
    if (Shori_flg == QLatin1String("a") || Shori_flg == QLatin1String("d")) {
        const int col = g.Col();
        // The row-number column and the hidden columns at the right are no sort keys; with the
        // cursor there nothing is sorted or renumbered.
        if (col <= 0 || col >= First_Sort_Column())
            return;
        g.SortRows(1, last - 1, col, col,
                   Shori_flg == QLatin1String("a") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
        g.Select(1, col, last - 1, col);
    } else if (Shori_flg == QLatin1String("aa") || Shori_flg == QLatin1String("dd")) {
        // A Sort_Key of 0 still sorts by one column and one of 9 by six, so the range stays inside
        // the sort columns.
        const int keys = std::clamp(Sort_Key, 1, Sort_Columns);
        const int first = First_Sort_Column();
        g.SortRows(1, last - 1, first, first + keys - 1,
                   Shori_flg == QLatin1String("aa") ? SortSetting::GenericAscending : SortSetting::GenericDescending);
        g.Select(1, 1);
    } else {
        return;
    }
    // The rows have changed places, so column 0 is counted from 1 again.
    Set_LineNo_RTN();
}

// With First_Sort_Column at 9, keys {3, 1, 0, 0, 0, 0} copy column 3 into 9 and column 1 into 10.
// A key of 0 or beyond the visible columns is skipped and leaves the old text in its sort column,
// so the sort must be told how many keys count.
void Staging_Sheet::Set_Sort_Key(const std::array<int, 6>& keys)
{
    FlexGrid& g = *vsFlexGrid1;
    const int first = First_Sort_Column();
    for (int r = 1; r < g.Rows(); ++r)
        for (int k = 0; k < Sort_Columns; ++k)
            if (keys[k] > 0 && keys[k] < first)
                g.SetTextMatrix(r, first + k, g.TextMatrix(r, keys[k]));
}

void Staging_Sheet::Move_First_Row()
{
    if (Search_Last_Row() < 2)
        return;
    vsFlexGrid1->Select(1, 1);
    vsFlexGrid1->ShowCell(1, 1);
}

void Staging_Sheet::Move_Last_Row()
{
    const int last = Search_Last_Row();
    if (last < 2)
        return;
    vsFlexGrid1->Select(last - 1, 1);
    vsFlexGrid1->ShowCell(last - 1, 1);
}

std::optional<std::pair<int, int>> Staging_Sheet::Selected_Rows() const
{
    const FlexGrid& g = *vsFlexGrid1;
    const int last = g.Rows() - 1;
    if (last < 1 || g.Row() < 1)
        return std::nullopt;
    // The selection may run upwards: cursor row 5 with end row 2 gives 2 to 5. An end row in the
    // header counts as row 1, one past the end as the last row. The early return keeps last at 1
    // or more, which clamp needs for its bounds.
    const int a = std::clamp(g.Row(), 1, last), b = std::clamp(std::max(g.RowSel(), 1), 1, last);
    return std::make_pair(std::min(a, b), std::max(a, b));
}

// After_Close is called on this same object, so Unload must not delete the sheet at once.
void Staging_Sheet::Finish()
{
    Unload();
    After_Close();
}

void Staging_Sheet::Show_In_Main_Window(Staging_Sheet* sheet)
{
    Windows::Show_Child_Once(sheet, false);
    if (QMdiSubWindow* sub = sheet->MdiWindow(); sub && sheet->IsLoaded()) {
        // Qt hides a widget when its window flags change, and a new frame can alter its geometry;
        // so the place is saved before and set again after, and the window is shown anew.
        const QRect placed = sub->geometry();
        sub->setWindowFlags(Qt::FramelessWindowHint);
        sub->setGeometry(placed);
        sub->show();
    }
}

void Staging_Sheet::showEvent(QShowEvent* e)
{
    Form::showEvent(e);
    // A show event can come before the load is through; the layout waits until then. The guard is
    // there because Qt does not support exceptions leaving an event handler.
    if (IsLoaded())
        guarded(Name(), QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

void Staging_Sheet::Form_Resize()
{
    const double w = ScaleWidth(), h = ScaleHeight();
    const int n = Command1.Count();
    // Without buttons there is no width to divide by; the grid is then left where it is too.
    if (n == 0)
        return;
    // In twips: a sheet 12000 wide and 5000 high with 4 buttons gets buttons 3000 wide at top
    // 4474, and a grid 4473 high above them.
    const double bw = w / n;
    for (int i = 0; i < n; ++i)
        placeTwips(&Command1(i), bw * i, h - Button_Height - 1, bw, Button_Height);
    if (h > 3)
        placeTwips(vsFlexGrid1, 0, 0, w, std::max(0.0, h - Button_Height - 2));
}

void Staging_Sheet::Sheet_Resize()
{
    QMdiSubWindow* sub = MdiWindow();
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    // A maximised or minimised window has to return to its normal state first for the geometry
    // below to be its visible place.
    sub->showNormal();
    // The height is what the top leaves over, so an odd pixel is not lost: of 601 the sheet starts
    // at 300 and takes 301.
    sub->setGeometry(0, area.height() / 2, area.width(), area.height() - area.height() / 2);
}

void Staging_Sheet::Sheet_Resize2(double Top_si, double Height_si)
{
    QMdiSubWindow* sub = MdiWindow();
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    // Top and height arrive in twips and are converted; the width is the viewport's and already in
    // pixels.
    sub->setGeometry(0, twipsToPixels(Top_si), area.width(), twipsToPixels(Height_si));
}

void Staging_Sheet::Set_Color_RTN(short R1_i, short G1_i, short B1_i, short R2_i, short G2_i, short B2_i,
                                  short Sys_Color_i)
{
    const QColor buttons = Modu1::Theme_Color1(R1_i, G1_i, B1_i, Sys_Color_i);
    for (int i = 0; i < Command1.Count(); ++i)
        SetBackColor(&Command1(i), buttons);
    vsFlexGrid1->SetBackColorFixed(Modu1::Theme_Color2(R2_i, G2_i, B2_i, Sys_Color_i));
}

void Staging_Sheet::Register_Sheet(const QString& show, const QString& unload, const QString& resize2,
                                   const std::function<void()>& open, const std::function<Staging_Sheet*()>& find)
{
    if (!show.isEmpty())
        Routines::RegisterVoid(show, [open](const QVariantList&) { open(); });
    // find is asked at each call and no sheet pointer is kept, so the routine does nothing when no
    // sheet is open.
    Routines::RegisterVoid(unload, [find](const QVariantList&) {
        if (Staging_Sheet* s = find())
            s->Unload();
    });
    Routines::RegisterVoid(resize2, [find](const QVariantList& a) {
        // An argument left out of the list reads as 0.
        if (Staging_Sheet* s = find())
            s->Sheet_Resize2(a.value(0).toDouble(), a.value(1).toDouble());
    });
}

// ---- The detail grid as the moves see it --------------------------------------------

bool Detail_Screen_Target::Timber_Layout() const { return Declare1::Sekisan_Mode != QLatin1String("sekisan"); }

int Detail_Screen_Target::First_Free_Row()
{
    // The search reports through its argument; row 1 is the answer if it leaves the value alone.
    int last = 1;
    w_.Main002_Search_Last_Row(last);
    return last;
}

int Detail_Screen_Target::Last_Line_Row() const { return w_.vsFlexGrid1->Rows() - 1; }

void Detail_Screen_Target::Set_Text(int row, int col, const QString& text)
{
    w_.vsFlexGrid1->SetTextMatrix(row, col, text);
}

void Detail_Screen_Target::Set_Check(int row, int col)
{
    w_.vsFlexGrid1->SetCellCheckedRange(row, col, row, col, ob::grid::Check::Checked);
}

void Detail_Screen_Target::Calculate(int row, int col)
{
    // The mode is read at each call and not stored, so the calculation follows the mode in force
    // at that moment.
    if (Timber_Layout())
        w_.Zaiseki_Keisan(row, col);
    else
        w_.Sekisan_Keisan(row, col);
}

namespace {

// One line of the detail grid's layout off the screen: the writes of a
// move tried with the screen's calculations, nothing told or moved.
class Scratch_Line final : public Staging_Moves::Detail_Target {
public:
    // Two rows are enough: row 0 stands for the header and row 1 is the line tried, which is why
    // the free row and the last row are both 1.
    Scratch_Line(const FlexGrid& g, bool timber)
        : cells_(2, g.Cols()), calc_(cells_, Main002Keisan::Sekisan, Main002Keisan::Zaiseki, false), timber_(timber)
    {
        // Hidden columns count in the calculation (a hidden 売単価 follows 単価).
        for (int c = 0; c < g.Cols(); ++c)
            cells_.SetColWidth(c, g.ColWidth(c));
    }
    bool Timber_Layout() const override { return timber_; }
    int First_Free_Row() override { return 1; }
    int Last_Line_Row() const override { return 1; }
    void Set_Text(int row, int col, const QString& text) override { cells_.SetTextMatrix(row, col, text); }
    void Set_Check(int row, int col) override { cells_.SetCellChecked(row, col, ob::grid::Check::Checked); }
    void Calculate(int row, int col) override
    {
        if (!calc_.Try_Keisan(timber_, row, col))
            failed_ = true;
    }
    bool Failed() const { return failed_; }

private:
    // Must stay declared before calc_, whose constructor takes it: members are initialised in the
    // order of declaration.
    GridWindow::DataCells cells_;
    Main002Keisan calc_;
    bool timber_;
    // Once set it stays set, so a later calculation that succeeds does not hide an earlier failure
    // in the line.
    bool failed_ = false;
};

} // namespace

// Of the live grid only the column count and widths are read. fill gets row 1 of a scratch line
// made for this call, so nothing carries over from one trial to the next.
bool Detail_Screen_Target::Try_Line(const Line_Fill& fill)
{
    Scratch_Line line(*w_.vsFlexGrid1, Timber_Layout());
    fill(line, 1);
    return !line.Failed();
}
