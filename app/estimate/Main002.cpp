/*
 * Runs the detail-entry screen, a grid that shows one level of an estimate's tree of lines at a
 * time above a panel of five totals. Each move to another level stores the level shown, sets
 * Kaisou, KaisouPath and Oya_KaisouPath, opens the level's query and only then refills the grid; a
 * failed open puts the three values back. Sekisan_Mode tells which of two column layouts, detail
 * or timber, the grid holds, and most methods choose tables and calculations by it. Typed, pasted
 * and calculator values are checked first, then handed to Calc, which works out the line and the
 * totals. Grid_Busy_FLG keeps the grid's handlers quiet while the program itself writes cells.
 */
#include "Main002.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "File2.h"
#include "Keisan_Goukei.h"
#include "Main002Columns.h"
#include "MainWindowServices.h"
#include "Modu1.h"
#include "Modu1Color.h"
#include "Modu1Tree.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "ime/Ime.h"
#include "runtime/text.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QShortcut>
#include <QTimer>

#include <bit>
#include <string_view>
#include <utility>

using namespace Declare1;
using ob::forms::Buttons;
using ob::forms::MsgBox;
using ob::forms::ScopedFlag;
using ob::grid::Check;
using ob::grid::DataType;
using ob::grid::FlexGrid;
using ob::rt::Money;
using ob::rt::Trim;

namespace {

const QString Title = QStringLiteral("注　意");
const QString Form_Name = QStringLiteral("Main002");
// Set by Form_Load and not by the constructor, cleared when the window unloads or is destroyed.
// Handlers that have let events run compare it with this to learn whether the screen is still
// open.
Main002* g_instance = nullptr;

// The windows that share the main window's client area with the screen:
// the master picker and the worksheets.
constexpr const char* Sharing_Windows[] = {"SeleMast1", "Work1", "Work2", "Work3", "Work12", "Work13"};

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;

// The columns of the two layouts that the program writes only.
constexpr int Key_Col = S::Col_ID;               // the same in both layouts
constexpr int Row_Kind_Col = S::Col_Ko;          // 子 of a detail line
constexpr int First_Calc_Col = S::Col_Suuryou;   // the first column whose edit is calculated
// Key_Col is read in both layouts without asking which one is shown, so a layout that moves its ID
// column has to fail here at compile time.
static_assert(Z::Col_ID == Key_Col);
constexpr int Row_Number_Width = 600;

// Field of a loaded line and the column it goes to; total: the level total
// it adds to (-1 none); check: shown as a check box.
struct Load_Field {
    QString field;
    int col;
    char kind;   // 't' text, 'n' number, 'm' money, 'c' check box
    int total;
};

// The layout methods change Sekisan_Mode near their end, so while a layout is being built this
// still answers for the layout before it.
bool sekisan() { return Sekisan_Mode == QLatin1String("sekisan"); }

const GridWindow::Column_Table& columnTable()
{
    return sekisan() ? Main002Columns::Sekisan_Table() : Main002Columns::Zaiseki_Table();
}

// The fields a level load reads, from the layout's column table.
std::vector<Load_Field> Load_Fields(const GridWindow::Column_Table& table)
{
    using GridWindow::Kind;
    std::vector<Load_Field> out;
    for (const GridWindow::Column* c : table.Loaded_Columns()) {
        // Kinds other than number, money and check box are loaded as text.
        const char kind = c->kind == Kind::Number ? 'n' : c->kind == Kind::Money ? 'm' : c->kind == Kind::Check ? 'c' : 't';
        out.push_back({c->field, c->col, kind, c->summed});
    }
    return out;
}

const std::vector<Load_Field>& Sekisan_Fields()
{
    // Built at the first level load and kept, so later loads do not go through the column table
    // again.
    static const std::vector<Load_Field> fields = Load_Fields(Main002Columns::Sekisan_Table());
    return fields;
}

const std::vector<Load_Field>& Zaiseki_Fields()
{
    static const std::vector<Load_Field> fields = Load_Fields(Main002Columns::Zaiseki_Table());
    return fields;
}

// The columns the line calculation fills: shown, never typed or pasted into.
bool computedColumn(int c)
{
    const GridWindow::Column* col = columnTable().At(c);
    return col && col->computed;
}

// Oya_KaisouPath of the level in Kaisou and KaisouPath: empty at level 1,
// "0" at level 2, else the path before its (Kaisou - 1)-th "_".
QString parentPath(int kaisou, const QString& path)
{
    if (kaisou <= 1)
        return QString();
    if (kaisou == 2)
        return QStringLiteral("0");
    // A path has one "_" less than its level number, so the one searched for is the last. Level 3
    // with "0_12_57" looks for the second "_" and returns "0_12".
    int n = 0;
    for (int i = 0; i < path.size(); ++i)
        if (path[i] == u'_' && ++n == kaisou - 1)
            return path.left(i);
    // Reached only when the path has fewer separators than the level calls for; the path then
    // comes back whole.
    return path;
}

// The ID of the line a level of that path lies below: its last segment.
QString parentLineId(const QString& path) { return path.mid(path.lastIndexOf(u'_') + 1); }

// The list text of a drop-down: "|" before every trimmed entry.
QString comboList(const std::array<QString, List_Size>& list, int count)
{
    // The count is used as the index of the last entry: 3 lists entries 0 to 3. The second bound
    // keeps a larger count inside the array.
    QString s;
    for (int i = 0; i <= count && i < List_Size; ++i)
        s += u'|' + Trim(list[size_t(i)]);
    return s;
}

} // namespace

Main002* Main002::Instance() { return g_instance; }

Main002::Main002(QWidget* parent)
    : Form(QStringLiteral("Main002"), parent), vsFlexGrid1(new FlexGrid(this)), Picture1(new QWidget(this)),
      Calc(m_cells), m_cells(*vsFlexGrid1)
{
    SetCaption(QStringLiteral("明細入力"));
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    // A starting place only; resizeParts moves the panel to the bottom edge of the window.
    ob::forms::placeTwips(Picture1, 60, 4560, 11685, 1095);
    const char* stacked[] = {"明", "細", "合", "計"};
    const int stackedTops[] = {100, 330, 540, 750};
    for (int i = 0; i < 4; ++i) {
        auto* l = Label2.Add(i, new QLabel(QString::fromUtf8(stacked[i]), Picture1));
        ob::forms::placeTwips(l, 90, stackedTops[i], 195, 195);
    }
    struct Place {
        const char* caption;
        int ll, lt, tl, tt;
    };
    // The position in this table is the index of the label and of its box. Set_Shiire_Visible
    // hides 3 and 4 and Set_Color_RTN passes over 1, so a new order here has to be followed there.
    const Place places[5] = {{"原価金額", 300, 390, 1590, 390},
                             {"金　額", 300, 90, 1590, 90},
                             {"利　益", 300, 690, 1590, 690},
                             {"仕入原価金額", 4005, 90, 5340, 90},
                             {"最終利益", 3990, 390, 5340, 390}};
    const QFont font = ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75);
    for (int k = 0; k < 5; ++k) {
        auto* l = Label1.Add(k, new QLabel(QString::fromUtf8(places[k].caption), Picture1));
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(font);
        l->setAutoFillBackground(true);
        ob::forms::placeTwips(l, places[k].ll, places[k].lt, 1335, 285);
        auto* t = Text1.Add(k, new QLineEdit(Picture1));
        t->setReadOnly(true);
        t->setEnabled(false);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setFont(font);
        ob::forms::placeTwips(t, places[k].tl, places[k].tt, 1905, 285);
    }
    // Pair 1, the amount, stands out in pink. The theme routine leaves its label alone, so the
    // colour outlasts a change of theme.
    const QColor pink(255, 192, 255);
    ob::forms::SetBackColor(&Label1(1), pink);
    ob::forms::SetBackColor(&Text1(1), pink);
    QFont bold = font;
    bold.setBold(true);
    Text1(1).setFont(bold);

    // Calc reaches the total boxes only through this callback, and the grid through m_cells, so it
    // needs to know no widget of this window.
    Calc.Show_Box = [this](int k, const QString& text) { Text1(k).setText(text); };

    GridWindow::Params p;
    GridWindow::Hooks h;
    h.busyFlag = &Grid_Busy_FLG;
    h.renumber = [this] { Reset_LineNo(); };
    // New rows get their boxes unticked, the state the layout methods give to every row at the
    // start. The check-box columns differ: three in the detail layout, one in the timber layout.
    h.initRows = [this](int r1, int r2) {
        if (sekisan())
            vsFlexGrid1->SetCellCheckedRange(r1, S::Col_Bunrui_1, r2, S::Col_Bunrui_3, Check::Unchecked);
        else
            vsFlexGrid1->SetCellCheckedRange(r1, Z::Col_Maruta, r2, Z::Col_Maruta, Check::Unchecked);
    };
    h.deleteRecord = [this](int r) {
        using GridWindow::Deletion;
        // A line without a positive ID has no record to delete, so the grid row can simply go.
        const int id = int(ob::rt::Val(vsFlexGrid1->TextMatrix(r, Key_Col)));
        if (id <= 0)
            return Deletion::Removed;
        // A result of 0 can mean a failed delete or a record that was not there. The search that
        // follows tells them apart: a record still found keeps its row on the screen, so that grid
        // and database agree.
        int deleted = 0;
        if (sekisan())
            File1::Delete_Sekisan2_RTN(id, deleted);
        else
            File2::Delete_Zaiseki1_RTN(id, deleted);
        // A line that was never found in the database goes from the grid too.
        int found = 0;
        if (deleted == 0 && sekisan())
            File1::Find_Mitumori2_ID(id, found);
        else if (deleted == 0)
            File2::Find_Zaiseki1_ID(id, found);
        return deleted == 1 || found == 0 ? Deletion::Removed : Deletion::Kept;
    };
    h.afterRemove = [this] {
        if (Grid_Busy_FLG == 1)
            return;   // a tidy runs the follow-up once at its end
        // Search_Last_Row gives the row behind the last line, so 1 means the level is empty and
        // the screen goes up to its parent. The tree is rebuilt after that step and so selects the
        // level then shown.
        Goukei_Saikeisan();
        if (Kaisou > 1 && m_contract->Search_Last_Row() == 1)
            Main002_Up_Kaisou();
        Modu1::Set_Tree_RTN();
        Modu1::Select_Tree_Node_RTN();
    };
    // Lower levels are tied to a line by its ID inside KaisouPath, which the cells on a clipboard
    // do not carry along. Copying is therefore allowed and cutting is not, and one such line
    // refuses the whole range.
    h.refuseCopy = [this](int r1, int r2, int, int, bool cut) {
        if (!cut)
            return false;
        for (int r = r1; r <= r2; ++r)
            if (lineHasLowerLevel(r)) {
                MsgBox(QStringLiteral("このデータは、切り取り出来ません。\r\n(行削除は可能です。)"), Buttons::OK,
                       QStringLiteral("注意"));
                return true;
            }
        return false;
    };
    // The figures of such a line stand for the level below it, so nothing may be pasted over them.
    // As with cutting, one line in the target range refuses the paste before a cell is written.
    h.refusePaste = [this](int r1, int r2, int) {
        for (int r = r1; r <= r2; ++r)
            if (lineHasLowerLevel(r)) {
                MsgBox(QStringLiteral("下位データを有するデータ上への、コピーは出来ません。\r\nコピー先の選択を変更して下さい。"),
                       Buttons::OK, QStringLiteral("注意"));
                return true;
            }
        return false;
    };
    h.pasteSkipsColumn = [](int c) { return computedColumn(c); };
    // A field that is no number for its cell, or longer than its field, is
    // left out and told after the paste.
    h.pasteField = [this](int r, int c, QString& field) {
        // Kept for afterPasteCell: by then the cell holds the pasted text, and the calculation is
        // given the one before it.
        m_pasteOld = vsFlexGrid1->TextMatrix(r, c);
        const QString caption = ob::rt::Trim(vsFlexGrid1->TextMatrix(0, c));
        if (vsFlexGrid1->ColDataType(c) != DataType::Text) {
            const Number_Input::Reading typed =
                Main002Keisan::Take_Pasted_Number(field, vsFlexGrid1->ColDataType(c) == DataType::Double);
            if (!typed.ok())
                m_pasteLeft.Add(typed, r, caption);
            return typed.ok();
        }
        // A length of 0 means no limit. With a limit of 20, a text of 20 characters is taken and
        // one of 21 is left out whole, not cut short; a full-width character counts as one.
        if (const int n = Main002Columns::Text_Length(!sekisan(), c); n > 0 && field.size() > n) {
            m_pasteLeft.Add_Too_Long(r, caption, n);
            return false;
        }
        return true;
    };
    h.afterPasteCell = [this](int r, int c) {
        // The columns before the quantity hold no figures of the calculation, so a pasted name or
        // remark starts none.
        if (c < First_Calc_Col)
            return;
        // With a list to write to, a refused result is gathered there and told in one message
        // after the paste; vsFlexGrid1_AfterEdit passes null instead.
        const Main002Keisan::Edit_Before before{m_pasteOld, &m_pasteLeft};
        if (sekisan())
            Sekisan_Keisan(r, c, &before);
        else
            Zaiseki_Keisan(r, c, &before);
    };
    h.afterCut = [this](int r1, int r2, int, int c2) {
        // The right edge decides: a cut that ends before the quantity column changed no figure.
        if (c2 < First_Calc_Col)
            return;
        // Each line is worked out once, as if its quantity had been edited, whichever of its cells
        // were cut. The level totals follow once, after the last line.
        for (int r = r1; r <= r2; ++r) {
            if (sekisan())
                Sekisan_Keisan(r, S::Col_Suuryou);
            else
                Zaiseki_Keisan(r, Z::Col_Suuryou);
        }
        Goukei_Saikeisan();
    };
    m_contract = std::make_unique<GridWindow::Contract>(*vsFlexGrid1, p, h);
    // Tab passes over the cells that take no typing on the line.
    vsFlexGrid1->SetTabStops([this](int r, int c) { return cellEdit(c, rowKind(r)) == Cell_Edit::Editable; });

    // Every grid event runs inside the event guard; a failed edit check refuses the edit.
    using ob::forms::guardedSlot;
    connect(vsFlexGrid1, &FlexGrid::RowColChange, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_RowColChange"), [this] { vsFlexGrid1_RowColChange(); }));
    connect(vsFlexGrid1, &FlexGrid::BeforeEdit, this, [this](int Row, int Col, bool& Cancel) {
        if (!ob::forms::guarded(Form_Name, QStringLiteral("vsFlexGrid1_BeforeEdit"),
                                [&] { vsFlexGrid1_BeforeEdit(Row, Col, Cancel); }))
            Cancel = true;
    });
    connect(vsFlexGrid1, &FlexGrid::AfterEdit, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_AfterEdit"),
                        [this](int Row, int Col) { vsFlexGrid1_AfterEdit(Row, Col); }));
    connect(vsFlexGrid1, &FlexGrid::DblClick, this,
            guardedSlot(Form_Name, QStringLiteral("vsFlexGrid1_DblClick"), [this] { vsFlexGrid1_DblClick(); }));
    auto* down = new QShortcut(QKeySequence(Qt::Key_F12), this);
    // The key works while the grid or an editor inside it has the focus, and does nothing when
    // another window has it.
    down->setContext(Qt::WidgetWithChildrenShortcut);
    // Without this, holding the key down would open one level after another.
    down->setAutoRepeat(false);
    connect(down, &QShortcut::activated, this,
            guardedSlot(Form_Name, QStringLiteral("Kaisou_Down_Key"), [this] { Kaisou_Down_Key(); }));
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

Main002::~Main002()
{
    // Form_Unload may have cleared the pointer already, or a newer window may have set its own,
    // which must stay.
    if (g_instance == this)
        g_instance = nullptr;
    // The registered routine holds this window's address, so it has to go before the window does.
    Modu1::Unregister_Set_Color_RTN(QStringLiteral("Main002"));
}

// ---- Loading, resizing, closing ----------------------------------------------

void Main002::Form_Load()
{
    g_instance = this;
    m_noSave = false;
    // The theme routine finds this window by name; Set_Color_Theme_RTN below already needs the
    // entry.
    Modu1::Register_Set_Color_RTN(QStringLiteral("Main002"),
                                  [this](short a, short b, short c, short d, short e, short f, short g) {
                                      Set_Color_RTN(a, b, c, d, e, f, g);
                                  });
    vsFlexGrid1->SetRowHeightMin(300);
    // The layout comes before the data because it sets Sekisan_Mode, by which Main002_Set_Data_RTN
    // chooses its branch.
    Main002_Set_vsF1_Sekisan();
    Main002_Set_Data_RTN();
    Main002_FLG = 1;
    // Form_Unload leaves the flag at 1. Unless it were cleared here, the grid's handlers would do
    // nothing after the screen is opened a second time.
    Grid_Busy_FLG = 0;
    Modu1::IME_Flag_Clear_RTN();
    if (MOption_Data[7] == QLatin1String("1")) {
        Label1(0).setText(QStringLiteral("定価金額合計"));
        Label1(1).setText(QStringLiteral("売金額"));
        Label1(2).setText(QStringLiteral("値引き額合計"));
    }
    if (MOption_Data[8] == QLatin1String("0"))
        Set_Shiire_Visible(false);
    Modu1::Select_Tree_Node_RTN();
    Modu1::Set_Color_Theme_RTN(QStringLiteral("Main002"));
    ob::forms::DoEvents();
    // The tree is enabled last, since a click on it stores the level shown and needs one to be
    // loaded.
    Main_Window::Current().Enable_Tree(true);
    // The zero timer closes the window from the event loop, after this routine has returned, and
    // not in the middle of its own loading.
    if (m_noSave)   // level 1 could not be opened: the screen closes again
        QTimer::singleShot(0, this,
                           ob::forms::guardedSlot(Form_Name, QStringLiteral("Form_Load"), [this] { Unload(); }));
}

void Main002::Form_Resize()
{
    ob::forms::guarded(Form_Name, QStringLiteral("Form_Resize"), [this] { resizeParts(); });
}

void Main002::resizeParts()
{
    const double inner = ScaleHeight(), width = ScaleWidth();
    // A minimised or not yet sized window has no room to lay out.
    if (inner <= 3)
        return;
    QWidget* frame = FrameWindow();
    // Keeps the frame tall enough for the totals panel of 1095 twips and a few grid rows.
    if (ob::forms::pixelsToTwips(frame->height()) < 2150)
        frame->resize(frame->width(), ob::forms::twipsToPixels(2150));
    const double panel = 1095;
    // With an inner height of 6000 twips the panel starts at 4904 and the grid is 4906 high, so
    // the two overlap by a hair and no gap shows between them.
    ob::forms::placeTwips(Picture1, 0, inner - panel - 1, width, panel);
    ob::forms::placeTwips(vsFlexGrid1, 0, 0, width, inner - panel + 1);
    QMdiSubWindow* sub = MdiWindow();
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    const double mainW = ob::forms::pixelsToTwips(area.width()), mainH = ob::forms::pixelsToTwips(area.height());
    // When one of these windows is open, this window takes the upper part of the main window and
    // hands the rest to it.
    for (const char* name : Sharing_Windows) {
        if (!Windows::Is_Shown(QString::fromUtf8(name)))
            continue;
        if (sub->isMaximized())
            sub->showNormal();
        double height = ob::forms::pixelsToTwips(sub->height());
        // The lower window keeps at least 1000 twips. In an area of 9000, a height of 8500 would
        // leave 500, so this window is cut to 8000 and the other gets 1000.
        double rest = mainH - height;
        if (rest < 1000) {
            height = mainH - 1000;
            rest = 1000;
        }
        sub->setGeometry(0, 0, ob::forms::twipsToPixels(mainW), ob::forms::twipsToPixels(height));
        Windows::Resize2(QString::fromUtf8(name), height, rest);
    }
}

void Main002::Main002_Resize(const QString& From_Form)
{
    QMdiSubWindow* sub = MdiWindow();
    if (!sub || !sub->mdiArea())
        return;
    const QSize area = sub->mdiArea()->viewport()->size();
    const float mainH = float(ob::forms::pixelsToTwips(area.height()));
    // A maximised window is brought back first, so that the height read next is that of its normal
    // state.
    sub->showNormal();
    int height = sub->height();
    // The picker leaves two thirds of the area to this window, a worksheet one half: of 9000
    // twips, 6000 or 4500. For a name not listed here the window keeps its height.
    if (From_Form == QLatin1String("SeleMast1"))
        height = ob::forms::twipsToPixels(mainH / 3 * 2);
    else if (QStringList{"Work1", "Work2", "Work3", "Work12", "Work13"}.contains(From_Form))
        height = ob::forms::twipsToPixels(mainH / 2);
    sub->setGeometry(0, 0, area.width(), height);
}

void Main002::Form_Unload(int& Cancel)
{
    // Closing stores the level shown. When that fails the screen stays on
    // the level unless the user chooses to leave the changes behind.
    bool stored = false;
    {
        // Storing may write to the grid, and its handlers must not take that for the user's
        // editing.
        ScopedFlag<int> busy(Grid_Busy_FLG, 1);
        // The result stays false when the store throws, because the guard catches the error; the
        // question below is then asked just as for an ordinary failure.
        ob::forms::guarded(Form_Name, QStringLiteral("Form_Unload"),
                           [&] { stored = sekisan() ? UpDate_Sekisan2_TBL() : UpDate_Zaiseki1_TBL(); });
    }
    // Cancel is the default button, so pressing Enter without reading keeps the level and its
    // changes.
    if (!stored
        && MsgBox(QStringLiteral("この階層の変更は保存されていません。\r\n変更を破棄して明細入力を閉じますか？"),
                  Buttons::OKCancel, Title, ob::forms::Icon::Exclamation, ob::forms::DefaultButton::Second)
               != ob::forms::Answer::OK) {
        Cancel = 1;
        return;
    }
    // Left at 1 on purpose: whatever the grid still reports while the window is taken down is
    // ignored until the next Form_Load.
    Grid_Busy_FLG = 1;
    ob::forms::guarded(Form_Name, QStringLiteral("Form_Unload"), [this] { closeLevel(); });
    // Cleared only once the close is certain. Code further up the call chain, such as the
    // double-click handler, sees from it that the window must no longer be used.
    g_instance = nullptr;
}

// Runs after the level was stored or given up, as it clears the path and closes the queries that a
// store works with. Both queries are closed, whichever layout is shown.
void Main002::closeLevel()
{
    KaisouPath.clear();
    Kaisou = 0;
    Main002_FLG = 0;
    File1::Close_qdMitumori2_2();
    File2::Close_qdZaiseki1_2();
    Windows::Unload_If_Shown(QStringLiteral("SeleMast1"));
    Keisan::Goukei_Keisan();
    Main_Window::Current().Enable_Tree(false);
    // The picker has gone already, before the totals were worked out. The string_view makes the
    // test compare letters; two plain char pointers would be compared by address.
    for (const char* name : Sharing_Windows)
        if (name != std::string_view("SeleMast1"))
            Windows::Unload_If_Shown(QString::fromUtf8(name));
}

// ---- Layouts ---------------------------------------------------------------------

namespace {

// How the detail grid holds a column: figures as numbers and amounts, every
// other column (check boxes and the hidden bookkeeping figures included) as text.
DataType Cell_Type(const GridWindow::Column& c)
{
    using GridWindow::Kind;
    // The type also decides what is checked: acceptNumberCell and the paste hook let text columns
    // through without reading them as numbers.
    if (c.kind == Kind::Money)
        return DataType::Currency;
    if (c.kind == Kind::Number && c.width > 0)
        return DataType::Double;
    return DataType::Text;
}

} // namespace

void Main002::layoutCommon(bool timber)
{
    // The layout comes as a parameter because Sekisan_Mode still names the one being replaced;
    // columnTable() would give the wrong columns here.
    const GridWindow::Column_Table& table = timber ? Main002Columns::Zaiseki_Table() : Main002Columns::Sekisan_Table();
    const int cols = table.Cols();
    FlexGrid& g = *vsFlexGrid1;
    // Row 0 holds the captions, hence one row more than the lines a level can show.
    g.SetRows(Max_Lines + 1);
    g.SetCols(cols);
    g.SetBackColorAlternate(QColor(192, 255, 255));
    g.SetEditable(true);
    const bool list = MOption_Data[7] == QLatin1String("1");
    g.SetColWidth(0, Row_Number_Width);
    g.SetTextMatrix(0, 0, QString());
    for (const GridWindow::Column& c : table.Columns()) {
        g.SetColWidth(c.col, c.width);
        g.SetTextMatrix(0, c.col, GridWindow::Column_Table::Caption(c, list));
    }
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    // Every header is centred but those of the last two sort columns.
    const int lastCentred = cols - 4;
    for (int c = 1; c <= lastCentred; ++c)
        g.SetFixedAlignment(c, ob::grid::AlignCenterCenter);
    ob::forms::DoEvents();
    g.SetColAlignment(timber ? int(Z::Col_Toukyu) : int(S::Col_Tanni), ob::grid::AlignCenterCenter);
    g.SetColDataType(0, DataType::Text);
    g.SetColFormat(0, QString());
    for (const GridWindow::Column& c : table.Columns()) {
        g.SetColDataType(c.col, Cell_Type(c));
        g.SetColFormat(c.col, GridWindow::Column_Table::Format(c));
    }
}

void Main002::Main002_Set_vsF1_Sekisan()
{
    FlexGrid& g = *vsFlexGrid1;
    g.SetRows(1);
    g.SetCols(1);
    ob::forms::DoEvents();
    ScopedFlag<int> busy(Grid_Busy_FLG, 1);
    layoutCommon(false);
    g.SetExtendLastCol(false);
    g.SetFillStyle(ob::grid::FillStyle::Repeat);
    g.SetCellCheckedRange(1, S::Col_Bunrui_1, Max_Lines, S::Col_Bunrui_3, Check::Unchecked);
    for (int c = S::Col_Bunrui_1; c <= S::Col_Bunrui_3; ++c)
        g.SetColAlignment(c, ob::grid::AlignCenterCenter);
    // The mode changes before Set_Shiire_Visible is called, which takes its columns from
    // columnTable() and so from this value. The timber layout keeps the same order.
    Sekisan_Mode = QStringLiteral("sekisan");
    // The column numbers differ between the layouts, so the grid commands get the new list with
    // every change of layout.
    m_contract->params().emptyColumns = Main002Keisan::Empty_Columns(false);
    // During Form_Load the flag is not set yet, and Form_Load hides the purchase figures itself
    // after the data is in. Later layouts give the columns their table widths again and have to
    // hide them here.
    if (MOption_Data[8] == QLatin1String("0") && Main002_FLG == 1)
        Set_Shiire_Visible(false);
}

void Main002::Main002_Set_vsF1_Zaiseki()
{
    FlexGrid& g = *vsFlexGrid1;
    g.SetRows(1);
    g.SetCols(1);
    ob::forms::DoEvents();
    // The timber layout is held busy too, so that no handler runs on cells
    // that are being laid out.
    ScopedFlag<int> busy(Grid_Busy_FLG, 1);
    layoutCommon(true);
    g.SetExtendLastCol(true);
    g.SetCellCheckedRange(1, Z::Col_Maruta, Max_Lines, Z::Col_Maruta, Check::Unchecked);
    g.SetColAlignment(Z::Col_Maruta, ob::grid::AlignCenterCenter);
    g.SetFillStyle(ob::grid::FillStyle::Single);
    Sekisan_Mode = QStringLiteral("zaiseki");
    m_contract->params().emptyColumns = Main002Keisan::Empty_Columns(true);
    if (MOption_Data[8] == QLatin1String("0") && Main002_FLG == 1)
        Set_Shiire_Visible(false);
}

void Main002::Set_Shiire_Visible(bool shown)
{
    // Width 0 is what hides a column, and Set_from_Dentaku reads the width to tell whether a
    // column is shown. The bound skips columns that the grid does not have at the moment.
    for (int c : columnTable().Purchase_Cost_Columns())
        if (c < vsFlexGrid1->Cols())
            vsFlexGrid1->SetColWidth(c, shown ? 1500 : 0);
    for (int k : {3, 4}) {
        Label1(k).setVisible(shown);
        Text1(k).setVisible(shown);
    }
}

// ---- Levels -------------------------------------------------------------------------

bool Main002::openLevel(bool timber)
{
    // The level's query reads the estimate's lines: those first.
    if (RS_qdMitumori2_1_FLG != 1)
        File1::Open_qdMitumori2_1();
    // The timber level's query likewise reads from the query of all timber lines, which has to be
    // open before it.
    if (timber && RS_qdZaiseki1_1_FLG != 1)
        File2::Open_qdZaiseki1_1();
    if (timber)
        File2::Open_qdZaiseki1_2();
    else
        File1::Open_qdMitumori2_2();
    // From here on the checks are the same for both tables, whichever recordset was opened.
    const ob::dao::Recordset& rs = timber ? RS_qdZaiseki1_2 : RS_qdMitumori2_2;
    const int open = timber ? RS_qdZaiseki1_2_FLG : RS_qdMitumori2_2_FLG;
    // The mark belongs to the level opened before; restoreLevel works it out again if that level
    // comes back.
    m_readOnly = false;
    if (open != 1) {
        // A level that cannot be read cannot be stored either: it is not shown.
        MsgBox(QStringLiteral("この階層の明細を開けませんでした。\r\n") + File1::Open_Error, Buttons::OK, Title);
        return false;
    }
    if (rs.recordCount() > Max_Lines) {
        MsgBox(QStringLiteral("この階層の明細は %1 行を超えているため、先頭の %1 行だけを表示します。\r\n"
                              "この階層は変更できません。")
                   .arg(Max_Lines),
               Buttons::OK, Title);
        // The grid cannot hold the further lines, so a level stored from the grid would take no
        // account of them. A level of exactly Max_Lines lines can still be changed.
        m_readOnly = true;
    }
    return true;
}

// True means refused, and the user has been told. vsFlexGrid1_BeforeEdit reads m_readOnly itself,
// so that attempts to type bring up no box.
bool Main002::refuseReadOnly() const
{
    if (!m_readOnly)
        return false;
    MsgBox(QStringLiteral("この階層の明細は %1 行を超えているため、変更できません。").arg(Max_Lines), Buttons::OK, Title);
    return true;
}

// Called when a new level could not be opened. The grid still shows the old lines at that point,
// so level, path and query must name the old level again, or the next store would put these lines
// under another parent.
void Main002::restoreLevel(int kaisou, const QString& path, const QString& parent)
{
    Kaisou = kaisou;
    KaisouPath = path;
    Oya_KaisouPath = parent;
    if (Kaisou <= 0 || path.isEmpty()) {
        // Nothing shown before: the screen shows nothing and stores nothing.
        m_noSave = true;
        return;
    }
    // The failed attempt has replaced the open query, so that of the old level is opened again. No
    // layout has changed yet, so sekisan() still answers for the old level.
    if (sekisan())
        File1::Open_qdMitumori2_2();
    else
        File2::Open_qdZaiseki1_2();
    const ob::dao::Recordset& rs = sekisan() ? RS_qdMitumori2_2 : RS_qdZaiseki1_2;
    // Worked out without a message, as the user was told when the level was first opened.
    m_readOnly = rs.isOpen() && rs.recordCount() > Max_Lines;
}

void Main002::loadLevel(Prepare how, const QString& lineId)
{
    FlexGrid& g = *vsFlexGrid1;
    switch (how) {
    case Prepare::InPlace:
        g.Select(1, 1, g.Rows() - 1, g.Cols() - 1);
        // The column layout and widths stay as they are; only texts go, and the boxes are unticked
        // separately below. This way fits only when the detail layout is already in place, which
        // the callers make sure of.
        g.Clear(ob::grid::ClearWhere::Scrollable, ob::grid::ClearWhat::Data);
        g.SetCellCheckedRange(1, S::Col_Bunrui_1, Max_Lines, S::Col_Bunrui_3, Check::Unchecked);
        g.Select(1, 1);
        Set_Data_RTN2_Sekisan();
        break;
    case Prepare::ToDetail:
        g.Clear();
        Main002_Set_vsF1_Sekisan();
        g.Select(1, 1);
        Set_Data_RTN2_Sekisan();
        break;
    case Prepare::ToTimber:
        g.Clear();
        Main002_Set_vsF1_Zaiseki();
        g.Select(1, 1);
        Set_Data_RTN2_Zaiseki();
        break;
    }
    // The parent's amounts are handed over before Calc looks at the lines, and both steps need the
    // finished load.
    Calc.Set_New_Parent(newParentAmounts());
    Calc.Follow_Level_Lines();
    // The cursor stands where typing goes at once: on a name.
    int row = 1;
    // After a step up the cursor returns to the line the user came from. An ID that is not in the
    // level leaves it on row 1.
    if (!lineId.isEmpty())
        for (int r = 1, last = m_contract->Search_Last_Row(); r < last; ++r)
            if (Trim(g.TextMatrix(r, Key_Col)) == lineId) {
                row = r;
                break;
            }
    g.Select(row, S::Col_Meishou);
    g.ShowCell(row, S::Col_Meishou);
}

// Gives the amounts of the line above while it still counts by its own figures, that is, before it
// stands for this level. Level 1 has no such line and gives nothing.
std::optional<std::array<Money, 5>> Main002::newParentAmounts()
{
    if (Kaisou <= 1 || !RS_qdMitumori2_1.isOpen())
        return std::nullopt;
    const int id = int(ob::rt::Val(parentLineId(KaisouPath)));
    // The search also moves the recordset to the line found, and the fields below are read from
    // there. The test of found comes first, so no field is read when there is no such line.
    int found = 0;
    File1::Find_Mitumori2_ID(id, found);
    // A line that already stands for this level (子 1 or 2) is not counted
    // itself; a line of grouped data has no level below it.
    if (found != 1 || RS_qdMitumori2_1[QStringLiteral("子")].toLong() != 0
        || RS_qdMitumori2_1[QStringLiteral("グループ")].toLong() == 1)
        return std::nullopt;
    return Keisan::Line_Amounts(RS_qdMitumori2_1);
}

// Carries out the move that the caller has put into two global values: Kaisou_Move 1 goes down
// into the current line and -1 up, while 0 with Kaisou_Start_FLG 1 opens level 1. A timber level
// has no branch for going down, so there only the tree selection is renewed.
void Main002::Main002_Set_Data_RTN()
{
    // Kept for restoreLevel, because the query reads the global values and these must change
    // before it is opened.
    const int oldKaisou = Kaisou;
    const QString oldPath = KaisouPath, oldParent = Oya_KaisouPath;
    if (sekisan() && Kaisou_Move != 0) {
        const int r = vsFlexGrid1->Row();
        if (Kaisou_Move == 1) {
            if (r < 1
                || (Trim(vsFlexGrid1->TextMatrix(r, S::Col_Meishou)).isEmpty()
                    && Trim(vsFlexGrid1->TextMatrix(r, S::Col_Kikaku)).isEmpty()))
                return;
            if (Group_FLG == 1) {
                MsgBox(QStringLiteral("グループ化されたデータの下位に明細の作成はできません。"), Buttons::OK, Title);
                return;
            }
            // Level 10 is the deepest: from 9 the step down is still taken, from 10 it is refused.
            if (Kaisou >= 10) {
                MsgBox(QStringLiteral("明細の階層は、最大１０階層です。"), Buttons::OK, Title);
                return;
            }
            // The store comes before the ID is read, since a newly typed line has none until then
            // and the path of the lower level is built from it.
            if (!UpDate_Sekisan2_TBL())
                return;
            const QString idText = Trim(vsFlexGrid1->TextMatrix(r, Key_Col));
            const int id = int(ob::rt::Val(idText));
            // A line that has no ID even after the store could not be named in a path, and lines
            // below it would have no parent.
            if (id <= 0) {
                MsgBox(QStringLiteral("この明細は保存されていないため、下位の階層は開けません。"), Buttons::OK, Title);
                return;
            }
            int found = 0;
            File1::Find_Mitumori2_ID(id, found);
            // The line itself records whether the level below it is a timber level.
            const bool timber = found == 1 && RS_qdMitumori2_1[QStringLiteral("材積_FLG")].toLong() == 1;
            KaisouPath = KaisouPath + QStringLiteral("_") + idText;
            Oya_KaisouPath = oldPath;
            Kaisou = Kaisou + 1;
            if (!openLevel(timber)) {
                restoreLevel(oldKaisou, oldPath, oldParent);
                return;
            }
            loadLevel(timber ? Prepare::ToTimber : Prepare::InPlace);
        } else if (Kaisou_Move == -1) {
            if (!UpDate_Sekisan2_TBL())
                return;
            // There is nothing above level 1, so going up closes the screen. The return keeps the
            // rest of the routine from running on a window that has closed.
            if (Kaisou == 1) {
                Unload();
                ob::forms::DoEvents();
                return;
            }
            // From "0_12_57" on level 3 the screen goes to "0_12" on level 2, whose own parent is
            // "0".
            KaisouPath = Oya_KaisouPath;
            Kaisou = Kaisou - 1;
            Oya_KaisouPath = parentPath(Kaisou, KaisouPath);
            // The level above is opened as a detail level, since no step leads down from a timber
            // line.
            if (!openLevel(false)) {
                restoreLevel(oldKaisou, oldPath, oldParent);
                return;
            }
            // The last segment of the old path is the line to stand on: 57 after leaving
            // "0_12_57".
            loadLevel(Prepare::InPlace, parentLineId(oldPath));
        }
    } else if (Kaisou_Start_FLG == 1 && Kaisou_Move == 0) {
        KaisouPath = QStringLiteral("0");
        Kaisou = 1;
        if (!openLevel(false)) {
            restoreLevel(oldKaisou, oldPath, oldParent);
            return;
        }
        loadLevel(Prepare::InPlace);
    } else if (!sekisan() && Kaisou_Move == -1) {
        if (!UpDate_Zaiseki1_TBL())
            return;
        if (Kaisou == 1) {
            Unload();
            ob::forms::DoEvents();
            return;
        }
        KaisouPath = Oya_KaisouPath;
        Kaisou = Kaisou - 1;
        Oya_KaisouPath = parentPath(Kaisou, KaisouPath);
        if (!openLevel(false)) {
            restoreLevel(oldKaisou, oldPath, oldParent);
            return;
        }
        // Going up from a timber level changes the columns, so the detail layout is built anew and
        // not just cleared.
        loadLevel(Prepare::ToDetail, parentLineId(oldPath));
    }
    Modu1::Select_Tree_Node_RTN();
}

bool Main002::Zaiseki_Table_RTN()
{
    // Level 1 has no parent line that could record 材積_FLG, so it cannot become a timber level.
    if (!sekisan() || Kaisou <= 1)
        return false;
    const QString refused = QStringLiteral("既存のデータが有る場合、材積テーブルは開けません。");
    // A value of 2 or more means that at least one line is on the screen.
    if (m_contract->Search_Last_Row() >= 2 || refuseReadOnly()) {
        MsgBox(refused, Buttons::OK, Title);
        return false;
    }
    // Lines emptied on screen are still stored: the level is saved first,
    // which deletes them (asking about their lower levels).
    if (RS_qdMitumori2_2_FLG == 1 && RS_qdMitumori2_2.recordCount() > 0) {
        if (!UpDate_Sekisan2_TBL())
            return false;
        // Checked once more because the store may have kept lines, for instance when the user
        // declined to delete their lower levels.
        if (RS_qdMitumori2_2_FLG != 1 || RS_qdMitumori2_2.recordCount() > 0 || m_contract->Search_Last_Row() >= 2) {
            MsgBox(refused, Buttons::OK, Title);
            return false;
        }
    }
    // Level and path stay as they are; the same place in the tree is opened with the timber table.
    if (!openLevel(true))
        return false;
    loadLevel(Prepare::ToTimber);
    return true;
}

void Main002::Main002_Up_Kaisou()
{
    // Both values keep what the last caller put there, so every move sets the two of them.
    Kaisou_Start_FLG = 0;
    Kaisou_Move = -1;
    Main002_Set_Data_RTN();
}

void Main002::Main002_Tree_Click(const QString& Tree_Key)
{
    const int oldKaisou = Kaisou;
    const QString oldPath = KaisouPath, oldParent = Oya_KaisouPath;
    const bool wasDetail = sekisan();
    if (!(wasDetail ? UpDate_Sekisan2_TBL() : UpDate_Zaiseki1_TBL()))
        return;
    // The key "s" stands for the estimate itself, which is level 1.
    if (Tree_Key == QLatin1String("s")) {
        KaisouPath = QStringLiteral("0");
        Kaisou = 1;
    } else {
        // The first character of a key is a prefix and the rest is the path. A prefix followed by
        // "0_12_57" holds two "_" and so names level 3.
        KaisouPath = Tree_Key.mid(1);
        Kaisou = 1 + int(Tree_Key.count(u'_'));
    }
    Oya_KaisouPath = parentPath(Kaisou, KaisouPath);
    bool timber = false;
    if (Kaisou > 1) {
        const int id = int(ob::rt::Val(parentLineId(KaisouPath)));
        int found = 0;
        File1::Find_Mitumori2_ID(id, found);
        timber = found == 1 && RS_qdMitumori2_1[QStringLiteral("材積_FLG")].toLong() == 1;
    }
    if (!openLevel(timber)) {
        restoreLevel(oldKaisou, oldPath, oldParent);
        return;
    }
    // Only from detail to detail can the grid be reused; each other change builds the layout.
    loadLevel(timber ? Prepare::ToTimber : (wasDetail ? Prepare::InPlace : Prepare::ToDetail));
    Modu1::Select_Tree_Node_RTN();
}

// Clears what the level before left in the totals, the boxes and the grouping mark. This comes
// before the test for lines, so an empty level shows no old figures. False tells the caller that
// there is nothing to copy.
bool Main002::beginLoad(ob::dao::Recordset& rs)
{
    Calc.Set_Level_Totals({});
    Main_Window::Current().Check_Item(QStringLiteral("mnuOGroup"), false);
    Group_FLG = 0;
    for (int k = 0; k < 5; ++k)
        Text1(k).clear();
    if (!rs.isOpen() || rs.recordCount() == 0)
        return false;
    rs.moveFirst();
    // The first line speaks for the whole level: its グループ value decides the menu tick and the
    // header colour.
    if (rs[QStringLiteral("グループ")].toLong() == 1) {
        Main_Window::Current().Check_Item(QStringLiteral("mnuOGroup"), true);
        Group_FLG = 1;
    }
    Set_Group_Color();
    return true;
}

namespace {

// The text of a number or an amount of one column, the last one made kept:
// the lines of a level mostly repeat their quantities, rates and prices, and
// a repeated text is shared instead of made again.
template <typename Value>
class Column_Text {
public:
    template <typename Make>
    const QString& of(const Value& v, Make make)
    {
        // Lines priced 1200, 1200 and 1500 make two texts, not three. m_made keeps the first value
        // from being taken for a repeat of the default one.
        if (!m_made || !(v == m_value)) {
            m_text = make(v);
            m_value = v;
            m_made = true;
        }
        return m_text;
    }

private:
    Value m_value{};
    QString m_text;
    bool m_made = false;
};

// Copies the records into rows 1, 2, ... (at most Max_Lines): a number that
// is not 0 or a text that is not empty as its plain text, a check-box field
// that is not 0 as a ticked box. Returns the five level totals; *lastCheck
// gets the last row whose box was ticked.
std::array<Money, 5> copyLines(FlexGrid& g, ob::dao::Recordset& rs, const std::vector<Load_Field>& table, int* lastCheck)
{
    std::array<Money, 5> totals{};
    std::vector<ob::dao::Field> fields;
    // Each field is looked up by name once, not for every line. The entry i of fields, numbers and
    // amounts belongs to entry i of the table.
    for (const Load_Field& f : table)
        fields.push_back(rs[f.field]);
    // Comparing bits means a text is shared only between exactly equal numbers.
    std::vector<Column_Text<qint64>> numbers(table.size());   // a double by its bits
    std::vector<Column_Text<Money>> amounts(table.size());
    // One pass over the stored values: each line's texts made from its
    // values as held and written into its row at once.
    std::vector<int> cols;
    std::vector<QString> texts;
    cols.reserve(table.size());
    texts.reserve(table.size());
    // Stops at the end of the records or at the last grid row. Record order becomes row order.
    for (int r = 1; !rs.eof() && r <= Main002::Max_Lines; rs.moveNext(), ++r) {
        const ob::dao::StoredRow row = rs.storedRow();
        cols.clear();
        texts.clear();
        for (size_t i = 0; i < table.size(); ++i) {
            const Load_Field& f = table[i];
            const ob::dao::Field& fd = fields[i];
            switch (f.kind) {
            case 't':
                if (QString t = row.toText(fd); !t.isEmpty()) {
                    cols.push_back(f.col);
                    texts.push_back(std::move(t));
                }
                break;
            case 'n':
                if (const double v = row.toDouble(fd); v != 0) {
                    cols.push_back(f.col);
                    texts.push_back(numbers[i].of(std::bit_cast<qint64>(v), [](qint64 bits) {
                        return ob::rt::NumText(std::bit_cast<double>(bits));
                    }));
                }
                break;
            case 'm':
                if (const Money m = row.money(fd); !m.isZero()) {
                    cols.push_back(f.col);
                    texts.push_back(amounts[i].of(m, [](const Money& a) { return a.toString(); }));
                    // The totals add the amounts as stored, not the texts shown. An index below 0
                    // marks a column that belongs to no total.
                    if (f.total >= 0)
                        totals[size_t(f.total)] += m;
                }
                break;
            case 'c':
                if (row.toLong(fd) != 0) {
                    // Only ticks are written; the callers of the load have unticked all boxes
                    // beforehand.
                    g.SetCellCheckedRange(r, f.col, r, f.col, Check::Checked);
                    *lastCheck = r;
                }
                break;
            }
        }
        // Zero and empty values are not in the lists, so their cells keep what they held. The rows
        // must have been cleared before, as loadLevel does.
        g.SetRowTexts(r, cols, texts);
    }
    return totals;
}

} // namespace

void Main002::Set_Data_RTN2_Sekisan()
{
    // Dropped first, so that an early return leaves no note that the grid still shows an earlier
    // level as stored.
    m_asStored.reset();
    ob::dao::Recordset& rs = RS_qdMitumori2_2;
    if (!beginLoad(rs)) {
        Reset_LineNo();   // an empty level shows its own row numbers, not those of the level before
        return;
    }
    std::array<Money, 5> totals{};
    {
        ScopedFlag<int> busy(Grid_Busy_FLG, 1);
        int lastCheck = 0;
        totals = copyLines(*vsFlexGrid1, rs, Sekisan_Fields(), &lastCheck);
        Calc.Set_Level_Totals(totals);
        vsFlexGrid1->Select(1, 1);
        Calc.Show_Level_Totals();
    }
    // Called after the block has ended, because Reset_LineNo does nothing while the busy flag is
    // 1.
    Reset_LineNo();
    noteLoaded(rs, false, totals);
}

void Main002::Set_Data_RTN2_Zaiseki()
{
    m_asStored.reset();
    ob::dao::Recordset& rs = RS_qdZaiseki1_2;
    if (!beginLoad(rs)) {
        Reset_LineNo();
        return;
    }
    std::array<Money, 5> totals{};
    {
        ScopedFlag<int> busy(Grid_Busy_FLG, 1);
        int lastLog = 0;
        totals = copyLines(*vsFlexGrid1, rs, Zaiseki_Fields(), &lastLog);
        Calc.Set_Level_Totals(totals);
        if (lastLog > 0)
            vsFlexGrid1->Select(lastLog, Z::Col_Maruta);   // the log line's box, as the loader leaves it
        Calc.Show_Level_Totals();
    }
    Reset_LineNo();
    noteLoaded(rs, true, totals);
}

// ---- Line calculations -------------------------------------------------------------

void Main002::Sekisan_Keisan(int Row, int Col, const Main002Keisan::Edit_Before* before)
{
    Calc.Sekisan_Keisan(Row, Col, before);
}

void Main002::Zaiseki_Keisan(int Row, int Col, const Main002Keisan::Edit_Before* before)
{
    ScopedFlag<int> busy(Grid_Busy_FLG, 1);
    Calc.Zaiseki_Keisan(Row, Col, before);
    // Brings the cursor back to the cell worked on. The flag is still 1 here, so the cell-change
    // handler ignores the move.
    vsFlexGrid1->Select(Row, Col);
}

void Main002::Goukei_Saikeisan() { Calc.Goukei_Saikeisan(); }

// ---- Grid-window commands ----------------------------------------------------------

void Main002::Main002_Search_Last_Row(int& Last_Row) const { m_contract->Search_Last_Row(Last_Row); }
void Main002::Main002_Move_First_Row() { m_contract->Move_First_Row(); }
void Main002::Main002_Move_Last_Row() { m_contract->Move_Last_Row(); }
void Main002::Main002_AddItem()
{
    if (refuseReadOnly())
        return;
    const FlexGrid& g = *vsFlexGrid1;
    // As many rows are inserted as are selected, in whichever direction the selection was drawn:
    // rows 5 to 7 or 7 to 5 give 3.
    const int k = std::abs(g.RowSel() - g.Row()) + 1;
    // The rows the level would hold: those up to its last line and the new ones.
    if (m_contract->Search_Last_Row() - 1 + k > Max_Lines) {
        MsgBox(QStringLiteral("この階層の明細は %1 行までのため、行を挿入できません。").arg(Max_Lines), Buttons::OK, Title);
        return;
    }
    m_contract->AddItem();
}

void Main002::Main002_RemoveItem()
{
    if (!refuseReadOnly())
        m_contract->RemoveItem();
}

void Main002::Main002_Set_Clipboard(int Shori_flg)
{
    // Only the value 2, which takes the cells away, changes the level. Everything else may be done
    // on a read-only level too.
    if (Shori_flg != 2 || !refuseReadOnly())
        m_contract->Set_Clipboard(Shori_flg);
}

void Main002::Main002_Get_Clipboard()
{
    if (refuseReadOnly())
        return;
    // Emptied before the paste; the paste hooks then add each cell they leave out.
    m_pasteLeft = {};
    m_contract->Get_Clipboard();
    Calc.Follow_Level_Lines();   // pasted names alone run no line calculation
    // One message covers the whole paste, and none appears when every cell was taken. The list is
    // emptied before the box opens.
    if (const Number_Input::Paste_Left_Cells left = std::exchange(m_pasteLeft, {}); !left.Empty())
        MsgBox(left.Message(), Buttons::OK, Title);
}

void Main002::Main002_Array()
{
    if (refuseReadOnly())
        return;
    m_contract->Array();
    // The follow-up that the afterRemove hook leaves out while the busy flag is set runs here,
    // once for all rows removed.
    Goukei_Saikeisan();
    if (Kaisou > 1 && m_contract->Search_Last_Row() == 1)
        Main002_Up_Kaisou();
    Modu1::Set_Tree_RTN();
    Modu1::Select_Tree_Node_RTN();
}

void Main002::Main002_Sort_RTN(const QString& Shori_flg, int Sort_Key)
{
    if (refuseReadOnly())
        return;
    // The two layouts keep their sort key in different columns, so the column is set before every
    // sort.
    m_contract->params().sortKeyColumn = sekisan() ? 22 : 24;
    if (m_contract->Sort_RTN(Shori_flg, Sort_Key)) {
        Sort_FLG = 1;
        Sort_Change_FLG = 1;
    }
}

void Main002::writeRowNumber(int r, bool shown)
{
    FlexGrid& g = *vsFlexGrid1;
    if (r <= 0 || r >= g.Rows())
        return;
    const QString number = shown ? QString::number(r) : QString();
    // An unchanged number is not written again, which leaves the grid's data stamp as it is.
    if (g.TextRef(r, 0) == number)
        return;
    // The row number is not stored: rows that show their lines as stored
    // still do after it is written.
    const bool asStored = m_asStored && m_asStored->gridStamp == g.DataStamp();
    g.SetTextMatrix(r, 0, number);
    // The new stamp is taken over only if the rows still matched before this write. Otherwise a
    // real change made earlier would pass for stored data.
    if (asStored)
        m_asStored->gridStamp = g.DataStamp();
}

void Main002::Reset_LineNo()
{
    if (Grid_Busy_FLG == 1)
        return;
    ScopedFlag<int> busy(Grid_Busy_FLG, 1);
    FlexGrid& g = *vsFlexGrid1;
    const int rows = g.Rows();
    g.SetTextMatrix(0, 0, QString());
    // At least 100 rows are numbered when the grid has them. A name in row 101 or 102 extends this
    // to 201, one in row 202 or 203 to 302, and so on up to the last row.
    int n = std::min(100, rows - 1);
    // Further blocks of 101 rows while the two rows behind the numbered ones hold a name.
    while (n + 2 < rows && (!g.TextMatrix(n + 1, 2).isEmpty() || !g.TextMatrix(n + 2, 2).isEmpty()))
        n = std::min(n + 101, rows - 1);
    for (int r = 1; r <= n; ++r)
        writeRowNumber(r);
    // The selection and the row behind it; no other row beyond keeps a
    // number that an earlier level had written there.
    const int top = std::min(g.Row(), g.RowSel()), bottom = std::max(g.Row(), g.RowSel());
    // With 100 rows numbered and rows 150 to 152 selected, 150 to 153 get numbers and the other
    // rows beyond 100 are blanked.
    for (int r = n + 1; r < rows; ++r)
        writeRowNumber(r, bottom > 100 && r >= std::max(top, 1) && r <= bottom + 1);
}

// ---- Calculator and grouping -----------------------------------------------------

void Main002::Set_from_Dentaku()
{
    FlexGrid& g = *vsFlexGrid1;
    const int R = g.Row(), C = g.Col();
    if (R <= 0 || R >= g.Rows())
        return;
    if (columnTable().Calculator_Refuses(C, g.ColWidth(C) != 0))
        return;
    // A cell the line does not let the user type into (a subtotal line's
    // figures) does not take the calculator's value either.
    bool cancel = false;
    // Called for a second reason too: it notes the cell and its old text, which the call after the
    // write needs in order to put a refused value back.
    vsFlexGrid1_BeforeEdit(R, C, cancel);
    if (cancel)
        return;
    g.SetTextMatrix(R, C, ob::rt::NumText(Dentaku_Value));
    // From here the value takes the path of a typed one: the number check first, then the line
    // calculation.
    vsFlexGrid1_AfterEdit(R, C);
}

bool Main002::Group_Allowed()
{
    // Timber lines never stand for a lower level, so there is nothing to look for.
    if (!sekisan())
        return true;
    // The lines of a grouped level leave the estimate totals to its parent;
    // a line that stands for a lower level of its own would count twice.
    const int last = m_contract->Search_Last_Row();
    for (int r = 1; r < last; ++r)
        if (lineHasLowerLevel(r)) {
            MsgBox(QStringLiteral("下位の明細を持つ行があるため、この階層はグループ化できません。"), Buttons::OK, Title);
            return false;
        }
    return true;
}

// ---- Colours -----------------------------------------------------------------------

void Main002::Set_Group_Color()
{
    // Green for a grouped level goes before the theme colour. A Color_No other than those listed
    // leaves the header colour as it is.
    if (Group_FLG == 1) {
        vsFlexGrid1->SetBackColorFixed(QColor(128, 255, 128));
        return;
    }
    if (Color_No == QLatin1String("1"))
        vsFlexGrid1->SetBackColorFixed(QColor(156, 206, 255));
    else if (Color_No == QLatin1String("2") || Color_No == QLatin1String("3"))
        vsFlexGrid1->SetBackColorFixed(QColor(206, 206, 255));
    else if (Color_No == QLatin1String("4"))
        vsFlexGrid1->SetBackColorFixed(ob::forms::buttonFaceColor());
}

void Main002::Set_Color_RTN(short R1, short G1, short B1, short R2, short G2, short B2, short SysColor)
{
    const QColor c1 = Modu1::Theme_Color1(R1, G1, B1, SysColor), c2 = Modu1::Theme_Color2(R2, G2, B2, SysColor);
    ob::forms::SetBackColor(Picture1, c1);
    for (int k : {0, 2, 3, 4})
        ob::forms::SetBackColor(&Label1(k), c2);
    // A change of theme must not hide that the level is grouped.
    vsFlexGrid1->SetBackColorFixed(Group_FLG == 1 ? QColor(128, 255, 128) : c2);
}

// ---- Grid events ---------------------------------------------------------------------

int Main002::rowKind(int r) const
{
    if (!sekisan())
        return 0;
    // Written by the program only (loads and saves; paste never reaches it).
    const int ko = vsFlexGrid1->TextMatrix(r, Row_Kind_Col).trimmed().toInt();
    // Anything but 1 or 2 counts as an ordinary line, and so does an empty cell, which reads as 0.
    return ko == 1 || ko == 2 ? ko : 0;
}

bool Main002::lineHasLowerLevel(int r) const { return rowKind(r) != 0; }

void Main002::ime(int switchNo)
{
    // A switch number other than 1 or 2 uses the third flag. The flags say "off", so 0 opens the
    // input method.
    const int flag = switchNo == 1 ? IME_OFF_FLG1 : switchNo == 2 ? IME_OFF_FLG2 : IME_OFF_FLG3;
    ob::ime::ImeOpen(vsFlexGrid1, flag == 0);
}

int Main002::editSwitch(int col, int kind) const
{
    const int own = columnTable().Ime_Switch(col);
    // 0 means that the column leaves the input method alone, whatever kind of line it is on.
    if (kind == 0 || own == 0)
        return own;
    // A line that stands for a lower level edits its texts by the name
    // column's switch; its 規格・仕様 only when it is a composite item.
    return kind == 2 || col != S::Col_Kikaku ? 1 : 0;
}

Main002::Cell_Edit Main002::cellEdit(int col, int kind) const
{
    // Asked before the kind of line, so a calculated column is display only on each of them. Tab
    // stops and the start of an edit both go by this method, and so agree on which cells take
    // typing.
    if (computedColumn(col))
        return Cell_Edit::Display_Only;
    if (col == Key_Col)
        return Cell_Edit::Refused;
    // A line that stands for a lower level: a subtotal line its name and
    // remarks only, a composite item its texts, unit, quantity and classes.
    if (kind == 1)
        return col == S::Col_Meishou || col == S::Col_Bikou ? Cell_Edit::Editable : Cell_Edit::Refused;
    if (kind == 2) {
        const bool open = col == S::Col_Meishou || col == S::Col_Kikaku || col == S::Col_Bikou || col == S::Col_Tanni
                          || col == S::Col_Suuryou || (col >= S::Col_Bunrui_1 && col <= S::Col_Bunrui_3);
        return open ? Cell_Edit::Editable : Cell_Edit::Refused;
    }
    return Cell_Edit::Editable;
}

// Serves two moments: arrival on a cell, with inEdit false, and the start of an edit, with inEdit
// true. Only the second can set cancel.
void Main002::prepareColumn(int col, bool inEdit, int kind, bool& cancel)
{
    FlexGrid& g = *vsFlexGrid1;
    // A text cell takes at most its field's length.
    g.SetEditMaxLength(Main002Columns::Text_Length(!sekisan(), col));
    const Cell_Edit edit = cellEdit(col, kind);
    // Editing is switched off for the grid as a whole here, and comes back when the next cell that
    // is not calculated is prepared.
    if (edit == Cell_Edit::Display_Only) {
        g.SetEditable(false);
        g.SetComboList(QString());
        return;
    }
    // On arrival a refused cell passes this test and the grid stays editable; the refusal comes
    // when an edit is tried.
    if (inEdit && edit == Cell_Edit::Refused) {
        cancel = true;
        return;
    }
    // On arrival (current cell changed) too the input method is the one the
    // cell's editor will have: the first key typed goes where the rest go.
    g.SetEditable(true);
    const int listCol = sekisan() ? int(S::Col_Tanni) : int(Z::Col_Toukyu);
    // The drop-down list is given only as the edit of the unit or grade column starts; in every
    // other case it is emptied, so that no other cell shows it.
    if (inEdit && col == listCol)
        g.SetComboList(sekisan() ? comboList(Tanni_List, Tanni_Count) : comboList(Toukyu_List, Toukyu_Count));
    else
        g.SetComboList(QString());
    if (const int sw = editSwitch(col, kind))
        ime(sw);
}

void Main002::vsFlexGrid1_RowColChange()
{
    if (Grid_Busy_FLG == 1)
        return;
    // Closed first and opened again below only if the new column asks for it, so a column without
    // a switch is entered with the input method closed.
    if (ob::ime::ImeIsOpen(vsFlexGrid1))
        ob::ime::ImeOpen(vsFlexGrid1, false);
    writeRowNumber(vsFlexGrid1->Row());
    // Nothing is being edited on arrival, so the value that comes back is not used.
    bool cancel = false;
    prepareColumn(vsFlexGrid1->Col(), false, rowKind(vsFlexGrid1->Row()), cancel);
}

void Main002::vsFlexGrid1_BeforeEdit(int Row, int Col, bool& Cancel)
{
    if (m_readOnly) {
        Cancel = true;
        return;
    }
    prepareColumn(Col, true, rowKind(Row), Cancel);
    // The edited cell and its text are noted for vsFlexGrid1_AfterEdit, which no longer finds the
    // old text in the grid.
    m_editRow = Row, m_editCol = Col;
    m_editOld = vsFlexGrid1->TextMatrix(Row, Col);
}

bool Main002::acceptNumberCell(int r, int c, const QString& oldText, bool quiet)
{
    FlexGrid& g = *vsFlexGrid1;
    if (g.ColDataType(c) == DataType::Text)
        return true;
    const Number_Input::Reading typed =
        Main002Keisan::Number_Cell(g.TextMatrix(r, c), g.ColDataType(c) == DataType::Double);
    if (typed.ok()) {
        // A text that was accepted may still be put into its standard form, and is written only
        // when that differs.
        if (typed.text != g.TextMatrix(r, c))
            g.SetTextMatrix(r, c, typed.text);
        return true;
    }
    // The old text is back in the cell before the box opens, so the refused one is not seen behind
    // it.
    g.SetTextMatrix(r, c, oldText);
    if (!quiet)
        MsgBox(Main002Keisan::Number_Cell_Message(typed, ob::rt::Trim(g.TextMatrix(0, c))), Buttons::OK, Title);
    return false;
}

void Main002::vsFlexGrid1_AfterEdit(int Row, int Col)
{
    if (Grid_Busy_FLG == 1)
        return;
    // The noted text counts only for the very cell it was taken from. For another cell the old
    // text is taken as empty.
    const QString old = Row == m_editRow && Col == m_editCol ? m_editOld : QString();
    // Forgotten at once, so that a later call without a start of its own cannot pick up this text.
    m_editRow = m_editCol = -1;
    if (!acceptNumberCell(Row, Col, old, false))
        return;
    const int r = vsFlexGrid1->Row();
    const Main002Keisan::Edit_Before before{r == Row ? old : vsFlexGrid1->TextMatrix(r, Col), nullptr};
    if (sekisan())
        Sekisan_Keisan(r, Col, &before);
    else
        Zaiseki_Keisan(r, Col, &before);
}

void Main002::vsFlexGrid1_DblClick()
{
    // DoEvents below can deliver another double-click while a level is still being opened; the
    // flag makes that one do nothing. The F12 routine uses the same flag, so neither can start
    // inside the other.
    if (Syori_FLG == 1)
        return;
    ScopedFlag<int> busy(Syori_FLG, 1);
    if (vsFlexGrid1->Row() > 0 && vsFlexGrid1->Col() == 1) {
        // The row number: down into the line. The level opened stands on a
        // name ready for typing, not in its editor.
        Kaisou_Start_FLG = 0;
        Kaisou_Move = 1;
        Main002_Set_Data_RTN();
        ob::forms::DoEvents();
    } else if (g_instance == this) {
        const int c = vsFlexGrid1->Col();
        if (c != Key_Col && !computedColumn(c))
            vsFlexGrid1->EditCell();
    }
}

void Main002::Kaisou_Down_Key()
{
    if (Syori_FLG == 1)
        return;
    // The edit ends first, its word kept, as a click on another cell ends
    // it: also while the grid, not the editor, has the keys (it hands the
    // input method's words on).
    vsFlexGrid1->FinishEdit();
    // An edit that is still open was not accepted, so the screen stays on its cell. Row 0 is the
    // header and has no level below it.
    if (vsFlexGrid1->IsEditing() || vsFlexGrid1->Row() < 1)
        return;
    ScopedFlag<int> busy(Syori_FLG, 1);
    Kaisou_Start_FLG = 0;
    Kaisou_Move = 1;
    Main002_Set_Data_RTN();
    ob::forms::DoEvents();
    // The move may have closed the screen, in which case there is no grid to give the focus to.
    if (g_instance == this)
        vsFlexGrid1->setFocus(Qt::ShortcutFocusReason);
}

void Main002::vsFlexGrid1_MouseDown(int Button, int, double, double)
{
    // 2 is the right button.
    if (Button == 2)
        Main_Window::Current().Popup_Grid_Menu(QCursor::pos());
}

void Main002::vsFlexGrid1_GotFocus() { writeRowNumber(vsFlexGrid1->Row()); }

void Main002::vsFlexGrid1_AfterUserResize(int Row, int)
{
    // -1 in place of a row means that a column was resized.
    if (Row == -1)
        return;
    const int h = vsFlexGrid1->RowHeight(Row);
    // Row -1 addresses all rows, so dragging one row sets the height of the whole grid. Heights
    // below 300 become 300, the minimum set in Form_Load: 250 gives 300, and 420 stays.
    vsFlexGrid1->SetRowHeight(-1, h < 300 ? 300 : h);
}

void Main002::vsFlexGrid1_SelChange()
{
    // A selection from the first line to the last row gives every row the height of the header.
    if (vsFlexGrid1->Row() == 1 && vsFlexGrid1->RowSel() == vsFlexGrid1->Rows() - 1)
        vsFlexGrid1->SetRowHeight(-1, vsFlexGrid1->RowHeight(0));
}
