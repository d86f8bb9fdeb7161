/*
 * Shows one master table in a grid and copies the selected rows into the detail screen's grid.
 * Form_Load finds the master named in Mast_TBL and opens it as RS_Mast; SeleMast1_Set_vsF1 is a
 * separate call that must follow, since it returns at once unless that opening worked. The button
 * and the double click both end in Set_Mast_to_Main002, which hands the selection and Mast_Mode to
 * MastPick. The detail screen is reached only through the callbacks in Detail(). Form_Unload
 * closes the shared recordset and clears the mode.
 */
#include "SeleMast1.h"

#include "CTLForm1.h"
#include "Declare1.h"
#include "File1.h"
#include "GridWindow.h"
#include "MastColumns.h"
#include "MastPick.h"
#include "MastRows.h"
#include "MainWindowServices.h"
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

#include <QMdiSubWindow>

using namespace Declare1;
using ob::forms::Buttons;
using ob::forms::MsgBox;
using ob::grid::FlexGrid;

namespace {
constexpr int Min_Row_Height = 300;
const QString Caution = QStringLiteral("注　意");
}

// The button indexes 0 and 1 are the ones Command1_Click tests, so the order of the captions must
// match it.
SeleMast1::SeleMast1(QWidget* parent) : ob::forms::Form(QStringLiteral("SeleMast1"), parent), vsFlexGrid1(new FlexGrid(this))
{
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    static const std::array<QString, 2> captions{QStringLiteral("選　　択"), QStringLiteral("閉　じ　る")};
    using ob::forms::guardedSlot;
    for (int i = 0; i < 2; ++i) {
        auto* b = Command1.Add(i, new QPushButton(captions[size_t(i)], this));
        b->setAutoFillBackground(true);
        b->resize(b->width(), ob::forms::twipsToPixels(375));
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i](bool) { Command1_Click(i); }));
    }
    // A double click copies only; unlike the button it does not move the detail grid to its last
    // row.
    connect(vsFlexGrid1, &FlexGrid::DblClick, this, guardedSlot(Name(), QStringLiteral("vsFlexGrid1_DblClick"), [this] {
                if (Windows::Is_Open(QStringLiteral("Main002")))
                    Set_Mast_to_Main002();
            }));
    // Row -1 addresses all rows: dragging one row to 450 gives every row 450, and dragging it to
    // 200 gives 300. A negative Row names no row and is skipped.
    connect(vsFlexGrid1, &FlexGrid::AfterUserResize, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterUserResize"), [this](int Row, int) {
                if (Row >= 0)
                    vsFlexGrid1->SetRowHeight(-1, std::max(vsFlexGrid1->RowHeight(Row), Min_Row_Height));
            }));
    Modu1::Register_Set_Color_RTN(Name(), [this](short R1, short G1, short B1, short R2, short G2, short B2,
                                                 short SysColor) { Set_Color_RTN(R1, G1, B1, R2, G2, B2, SysColor); });
}

// The registered colour callback holds this object's pointer, so it has to be withdrawn before the
// object goes. The flag is reset here for a form destroyed while still loaded, without
// Form_Unload.
SeleMast1::~SeleMast1()
{
    Modu1::Unregister_Set_Color_RTN(Name());
    if (IsLoaded())   // gone with the main window's client area
        SeleMast1_FLG = 0;
}

SeleMast1_Detail& SeleMast1::Detail()
{
    // Built on the first call, so the callbacks can be filled in before a picker exists and
    // outlast each one.
    static SeleMast1_Detail d;
    return d;
}

void SeleMast1::Form_Load()
{
    SeleMast1_FLG = 1;
    Mast_Mode.clear();
    vsFlexGrid1->SetRowHeightMin(Min_Row_Height);
    int found = 0;
    File1::Find_Index_TBL(Mast_TBL, found);
    m_found = found == 1;
    // On either failure the form stays loaded with just its header row, and m_found keeps
    // SeleMast1_Set_vsF1 from touching RS_Mast.
    if (!m_found) {
        // Another writer removed the master: an empty picker says so.
        vsFlexGrid1->SetRows(1);
        MsgBox(QStringLiteral("該当するマスターファイルが有りません。"), Buttons::OK, Caution);
        return;
    }
    try {
        File1::Open_Master_TBL();
    } catch (const ob::dao::DaoError& e) {
        m_found = false;
        vsFlexGrid1->SetRows(1);
        MsgBox(QStringLiteral("マスターファイル(") + Mast_TBL + QStringLiteral(")を開けませんでした。\n") + e.description(),
               Buttons::OK, Caution, ob::forms::Icon::Exclamation);
        return;
    }
    SetCaption(Mast_TBL);
    Set_Init_Size_RTN();
    ob::forms::DoEvents();
    Modu1::Set_Color_Theme_RTN(QStringLiteral("SeleMast1"));
}

void SeleMast1::Set_Init_Size_RTN()
{
    const std::optional<QSize> area = Main_Window::Current().Client_Area_Size();
    QWidget* frame = FrameWindow();
    if (!area || !frame)
        return;
    // The lower third of the client area: a height of 9000 twips puts the top at 6000 and leaves
    // 3000.
    const double h = ob::forms::pixelsToTwips(area->height());
    ob::forms::placeTwips(frame, 0, 2 * (h / 3), ob::forms::pixelsToTwips(area->width()), h / 3);
}

// Without a client area or frame only the placing is skipped; the controls are still arranged.
void SeleMast1::SeleMast1_Resize2(double Top_si, double Height_si)
{
    const std::optional<QSize> area = Main_Window::Current().Client_Area_Size();
    QWidget* frame = FrameWindow();
    if (area && frame)
        ob::forms::placeTwips(frame, 0, Top_si, ob::forms::pixelsToTwips(area->width()), Height_si);
    CTLForm1::SeleMast1_Size_RTN();
}

void SeleMast1::SeleMast1_Set_vsF1()
{
    if (!m_found || !RS_Mast.isOpen())
        return;
    int found = 0;
    File1::Find_Index_TBL(Mast_TBL, found);
    if (found != 1)
        return;
    // 1 is the standard layout and 2 the timber one; any other value leaves the grid as it was.
    const int kind = RS_Index[QStringLiteral("種類")].toLong();
    if (kind != 1 && kind != 2)
        return;
    const bool timber = kind == 2;
    FlexGrid& g = *vsFlexGrid1;
    const GridWindow::Column_Table& table = MastColumns::Pick_Table(timber);
    // Read_Rows skips empty texts and zero prices, so the old rows go first and cannot show
    // through on a reload. 120 records then make 121 rows, with row 0 as the header.
    g.SetRows(1);
    table.Lay_Out(g, RS_Mast.recordCount() + 1);
    g.SetColWidth(0, 600);
    g.SetTextMatrix(0, 0, QString());
    g.SetBackColorAlternate(ob::forms::bgr(0xFFFFC0));
    g.SetEditable(true);
    g.SetExtendLastCol(true);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    for (int c = 1; c < g.Cols(); ++c)
        g.SetFixedAlignment(c, ob::grid::AlignCenterCenter);
    for (int r = 1; r < g.Rows(); ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
    ob::forms::DoEvents();
    if (timber) {
        g.SetColAlignment(MastColumns::Pick_Zaiseki::Col_Toukyu, ob::grid::AlignCenterCenter);
        // Read_Rows reports only ticked boxes, so all start unchecked. An empty master has no row
        // 1 to begin the range.
        if (g.Rows() > 1)
            g.SetCellCheckedRange(1, MastColumns::Pick_Zaiseki::Col_Maruta, g.Rows() - 1,
                                  MastColumns::Pick_Zaiseki::Col_Maruta, ob::grid::Check::Unchecked);
    } else {
        g.SetColAlignment(MastColumns::Pick_Sekisan::Col_Tanni, ob::grid::AlignCenterCenter);
    }
    GridWindow::FlexCells cells(g);
    MastRows::Read_Rows(RS_Mast, cells, table, [&g](int r, int c) {
        g.SetCellCheckedRange(r, c, r, c, ob::grid::Check::Checked);
    });
    Mast_Mode = timber ? QStringLiteral("zaiseki") : QStringLiteral("sekisan");
    if (g.Rows() > 1)
        g.Select(1, 1);
}

void SeleMast1::Set_Mast_to_Main002()
{
    const SeleMast1_Detail& d = Detail();
    // Empty both when no callback is set and when the detail grid is not loaded; nothing is copied
    // then.
    const std::unique_ptr<GridWindow::Cells> detail = d.Cells ? d.Cells() : nullptr;
    if (!detail)
        return;
    FlexGrid& g = *vsFlexGrid1;
    // The master's codes, read from its own index row now.
    int found = 0, genka = 4, shiire = 4;
    // The codes stay 4 when the lookup does not give exactly one master, or when a field is null.
    File1::Find_Index_TBL(Mast_TBL, found);
    if (found == 1) {
        const ob::dao::Field fg = RS_Index[QStringLiteral("原価_FLG")], fs = RS_Index[QStringLiteral("仕入原価_FLG")];
        genka = fg.isNull() ? 4 : fg.toLong();
        shiire = fs.isNull() ? 4 : fs.toLong();
    }
    GridWindow::FlexCells cells(g);
    // Row and RowSel come in the order of dragging: a selection drawn from row 7 up to row 3 is
    // passed as 3 to 7.
    const MastPick::Pick pick{cells, std::min(g.Row(), g.RowSel()), std::max(g.Row(), g.RowSel()), Mast_Mode, genka,
                              shiire};
    MastPick::Target target{*detail, Sekisan_Mode, d.Tick};
    if (MastPick::Set_Mast_to_Main002(pick, target) == MastPick::Outcome::No_Room)
        MsgBox(GridWindow::Msg_Paste_Beyond, Buttons::OK, GridWindow::Msg_Title);
    // Runs after the message too, whatever the outcome of the copy.
    if (d.Reset_LineNo)
        d.Reset_LineNo();
}

void SeleMast1::Command1_Click(int Index)
{
    if (Index == 0) {
        if (Windows::Is_Shown(QStringLiteral("Main002"))) {
            Set_Mast_to_Main002();
            if (Detail().Move_Last_Row)
                Detail().Move_Last_Row();
        }
    } else if (Index == 1) {
        Unload();
        // Pending events are handled between the unloading and the maximizing of the detail
        // screen.
        ob::forms::DoEvents();
        if (Detail().Maximize)
            Detail().Maximize();
    }
}

void SeleMast1::Form_Unload(int& Cancel)
{
    Cancel = 0;
    vsFlexGrid1->SetRows(1);
    if (RS_Mast.isOpen())
        RS_Mast.close();
    SeleMast1_FLG = 0;
    Modu1::Set_Color_Theme_RTN(QStringLiteral("SeleMast1"));
    Mast_Mode.clear();
}

void SeleMast1::Set_Color_RTN(int R1, int G1, int B1, int R2, int G2, int B2, int SysColor)
{
    const QColor c1 = Modu1::Theme_Color1(short(R1), short(G1), short(B1), short(SysColor));
    const QColor c2 = Modu1::Theme_Color2(short(R2), short(G2), short(B2), short(SysColor));
    Command1.ForEach([&](int, QPushButton& b) { ob::forms::SetBackColor(&b, c1); });
    vsFlexGrid1->SetBackColorFixed(c2);
}

SeleMast1* SeleMast1::Instance() { return Windows::Single<SeleMast1>(); }

void SeleMast1::Register_Routines()
{
    using Args = const QVariantList&;
    // Each routine asks for Instance() when called, not at registration, because the picker may
    // have been made anew since.
    Routines::RegisterVoid(Routine_Names::SeleMast1_Show, [](Args) { Windows::Show_Child(*Instance()); });
    Routines::RegisterVoid(Routine_Names::SeleMast1_Unload, [](Args) { Instance()->Unload(); });
    Routines::RegisterVoid(Routine_Names::SeleMast1_SeleMast1_Set_vsF1, [](Args) { Instance()->SeleMast1_Set_vsF1(); });
    Routines::RegisterVoid(Routine_Names::SeleMast1_SeleMast1_Resize2, [](Args a) {
        // A missing argument reads as 0.
        Instance()->SeleMast1_Resize2(a.value(0).toDouble(), a.value(1).toDouble());
    });
}
