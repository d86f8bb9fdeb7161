#include "SeleM1.h"
#include "SeleM1Columns.h"

#include "CTLForm1.h"
#include "Declare1.h"
#include "File1.h"
#include "File2.h"
#include "Keisan_Goukei.h"
#include "MDIForm1.h"
#include "Modu1Color.h"
#include "Modu1Tree.h"
#include "Frame.h"
#include "MyMSG1.h"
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
#include "runtime/text.h"

#include <QKeyEvent>
#include <QPointer>

#include <cmath>

using namespace ob::forms;
using ob::grid::FlexGrid;

namespace {

constexpr int Min_Row_Height = 300;
using namespace SeleM1Columns;
constexpr int Key_Col = Col_Mitumori_No;

void Events(int n)
{
    for (int i = 0; i < n; ++i)
        DoEvents();
}

} // namespace

SeleM1::SeleM1(QWidget* parent) : Form(QStringLiteral("SeleM1"), parent)
{
    SetCaption(QStringLiteral("選択画面"));
    const QString captions[] = {QStringLiteral("新　規"), QStringLiteral("選　択"), QStringLiteral("削　除"),
                                QStringLiteral("閉じる"), QStringLiteral("コ ピ ー 新 規")};
    for (int i = 0; i < 5; ++i) {
        auto* b = Command1.Add(i, new QPushButton(captions[i], this));
        connect(b, &QPushButton::clicked, this,
                guardedSlot(Name(), QStringLiteral("Command1_Click"), [this, i] { SeleM1_Command1_RTN(i); }));
    }
    vsFlexGrid1 = new FlexGrid(this);
    vsFlexGrid1->setObjectName(QStringLiteral("vsFlexGrid1"));
    connect(vsFlexGrid1, &FlexGrid::DblClick, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_DblClick"), [this] { SeleM1_Command1_RTN(Select); }));
    // The list shows what is stored and takes no typing: keys move the
    // cursor, Enter chooses the row's estimate.
    connect(vsFlexGrid1, &FlexGrid::BeforeEdit, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_BeforeEdit"), [](int, int, bool& Cancel) { Cancel = true; }));
    vsFlexGrid1->installEventFilter(this);
    connect(vsFlexGrid1, &FlexGrid::AfterUserResize, this,
            guardedSlot(Name(), QStringLiteral("vsFlexGrid1_AfterUserResize"), [this](int Row, int Col) {
                if (Row >= 0 && Col < 0)
                    Keep_Rows_Even(Row);
            }));
    Modu1::Register_Set_Color_RTN(Name(), [this](short r1, short g1, short b1, short r2, short g2, short b2,
                                                 short sys) { Set_Color_RTN(r1, g1, b1, r2, g2, b2, sys); });
}

SeleM1::~SeleM1()
{
    Modu1::Unregister_Set_Color_RTN(QStringLiteral("SeleM1"));
    if (IsLoaded()) {
        Declare1::SeleM1_FLG = 0;
        Declare1::SeleM1_RTN_FLG = 0;
        Declare1::RS_Main001.close();
    }
}

SeleM1* SeleM1::Instance() { return Windows::Single<SeleM1>(); }

void SeleM1::Show_List() { Windows::Show_Child(*Instance()); }

void SeleM1::Register_Routines()
{
    using Routines::RegisterVoid;
    using Args = const QVariantList&;
    RegisterVoid(Routine_Names::SeleM1_Open, [](Args) { Open_List_RTN(); });
    RegisterVoid(Routine_Names::SeleM1_Show, [](Args) { Show_List(); });
    RegisterVoid(Routine_Names::SeleM1_Unload, [](Args) {
        if (SeleM1* w = Windows::Existing<SeleM1>())
            w->Unload();
    });
    RegisterVoid(Routine_Names::SeleM1_Clear_Grid, [](Args) {
        if (SeleM1* w = Windows::Existing<SeleM1>())
            w->Clear_Grid();
    });
    RegisterVoid(Routine_Names::SeleM1_SeleM1_Set_vsF1, [](Args) { Instance()->SeleM1_Set_vsF1(); });
    RegisterVoid(Routine_Names::SeleM1_SeleM1_Set_Data_to_vsF1, [](Args) { Instance()->SeleM1_Set_Data_to_vsF1(); });
    using GridWindow::Role;
    Windows::Register_Grid_Routines(QStringLiteral("SeleM1"), {Role::Sort_RTN, Role::Move_First_Row, Role::Move_Last_Row},
                                    []() -> GridWindow::Commands* { return Instance(); });
}

bool SeleM1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == vsFlexGrid1 && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            guarded(Name(), QStringLiteral("vsFlexGrid1_KeyDown"), [this] { SeleM1_Command1_RTN(Select); });
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

void SeleM1::Form_Load()
{
    Declare1::SeleM1_FLG = 1;
    vsFlexGrid1->SetRowHeightMin(Min_Row_Height);
    DoEvents();
    Modu1::Set_Color_Theme_RTN(QStringLiteral("SeleM1"));
    Declare1::SeleM1_RTN_FLG = 0;
}

void SeleM1::Form_Unload(int& Cancel)
{
    const bool unloaded = Run_Unload_Steps({
        [this] {
            vsFlexGrid1->Clear();
            vsFlexGrid1->SetRows(1);
        },
        [] { Declare1::RS_Main001.close(); },
        [] {
            Declare1::SeleM1_FLG = 0;
            Declare1::SeleM1_RTN_FLG = 0;
        },
        [] { DoEvents(); },
    });
    if (!unloaded)
        Cancel = 1;   // the program is ending; the window goes with it
}

bool SeleM1::Run_Unload_Steps(std::initializer_list<std::function<void()>> steps)
{
    for (const std::function<void()>& step : steps) {
        try {
            step();
        } catch (...) {
            const CaughtError error = readCaughtError(std::current_exception());
            if (error.number == ob::dao::err::ObjectInvalid)
                continue;
            MsgBox(QStringLiteral("エラーが発生しました。SeleM1.Form_Unload : No =") + ob::rt::Str(double(error.number)),
                   Buttons::OK, QStringLiteral("警　告"));
            Frame::End_Program();
            return false;
        }
    }
    return true;
}

void SeleM1::SeleM1_Set_vsF1()
{
    using Declare1::RS_Main001;
    RS_Main001.close();
    // Without the estimate database (it was missing at start) the list stays
    // empty. A list that cannot be read (a table missing) is laid out empty
    // and its error handed on to the caller.
    std::exception_ptr unreadable;
    int n = 0;
    try {
        if (Declare1::QD_Main001.isOpen())
            RS_Main001 = Declare1::QD_Main001.openRecordset(QStringLiteral("見積NO"));
        else if (Declare1::DB_Sekisan_FLG == 1)
            RS_Main001 = Declare1::DB_Sekisan.openRecordset(File1::Main001_Source(), QStringLiteral("見積NO"));
        if (RS_Main001.isOpen() && RS_Main001.recordCount() > 0) {
            RS_Main001.moveLast();
            n = RS_Main001.recordCount();
        }
    } catch (...) {
        unreadable = std::current_exception();
        RS_Main001.close();
        n = 0;
    }
    FlexGrid& g = *vsFlexGrid1;
    // A refill of the shown list starts from empty cells, so that no text of
    // an earlier row order stays behind. A grid already of the list's columns
    // keeps them in the view (their widths are all set again below): taking
    // them away and back would have the view measure its header anew.
    if (g.Cols() == Cols) {
        g.ClearAll(n + 1);
    } else {
        g.SetRows(1);
        g.SetCols(1);
        g.SetRows(n + 1);
        g.SetCols(Cols);
    }
    g.SetBackColorAlternate(bgr(RGB(192, 255, 255)));
    g.SetEditable(false);
    g.SetColWidth(0, Row_Number_Width);
    for (const GridWindow::Column& c : Table().Columns())
        g.SetColWidth(c.col, c.width);
    g.SetExtendLastCol(true);
    g.SetAllowUserResizing(ob::grid::UserResizing::Both);
    for (int r = 1; r <= n; ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
    DoEvents();
    for (const GridWindow::Column& c : Table().Columns()) {
        g.SetTextMatrix(0, c.col, c.caption);
        g.SetFixedAlignment(c.col, ob::grid::AlignCenterCenter);
    }
    DoEvents();
    m_unread = bool(unreadable);
    if (unreadable)
        std::rethrow_exception(unreadable);
}

void SeleM1::SeleM1_Set_Data_to_vsF1()
{
    using Declare1::RS_Main001;
    if (!RS_Main001.isOpen() || RS_Main001.recordCount() == 0)
        return;
    FlexGrid& g = *vsFlexGrid1;
    // The fields are looked up by name once, not in every row.
    const ob::dao::Field key = RS_Main001[QStringLiteral("見積NO")];
    const ob::dao::Field kouji = RS_Main001[QStringLiteral("工事NO")];
    struct Text_Field {
        int col;
        ob::dao::Field field;
    };
    std::vector<Text_Field> texts;
    for (const GridWindow::Column& c : Table().Columns()) {
        if (c.col >= First_Text_Col)
            texts.push_back({c.col, RS_Main001[c.field]});
    }
    int r = 1;
    for (RS_Main001.moveFirst(); !RS_Main001.eof() && r < g.Rows(); RS_Main001.moveNext(), ++r) {
        g.SetTextMatrix(r, Key_Col, QString::number(key.toLong()));
        if (!kouji.isNull() && kouji.toLong() > 0)
            g.SetTextMatrix(r, Col_Kouji_No, QString::number(kouji.toLong()));
        for (const Text_Field& t : texts) {
            const QString text = t.field.toText();
            if (!text.isEmpty())
                g.SetTextMatrix(r, t.col, text);
        }
    }
}

void SeleM1::Reset_LineNo()
{
    FlexGrid& g = *vsFlexGrid1;
    for (int r = 0; r < g.Rows(); ++r)
        g.SetTextMatrix(r, 0, QString::number(r));
    g.SetTextMatrix(0, 0, QString());
}

void SeleM1::SeleM1_Sort_RTN(const QString& Shori_flg, int)
{
    FlexGrid& g = *vsFlexGrid1;
    const int col = g.Col();
    if (col <= Key_Col || g.Rows() <= 1)
        return;
    using ob::grid::SortSetting;
    const SortSetting how = Shori_flg == u"a"   ? SortSetting::GenericAscending
                            : Shori_flg == u"d" ? SortSetting::GenericDescending
                                                : SortSetting::None;
    if (how != SortSetting::None) {
        g.Select(1, col, g.Rows() - 1, col);
        g.Sort(how);
    }
    Reset_LineNo();
    // Only the cursor row stays selected: a following 削除 offers that row
    // alone, not the whole list.
    g.Select(1, col);
}

void SeleM1::SeleM1_Move_First_Row()
{
    FlexGrid& g = *vsFlexGrid1;
    if (g.Rows() <= 1)
        return;
    g.Select(1, Col_Kouji_No);
    g.ShowCell(1, Col_Kouji_No);
}

void SeleM1::SeleM1_Move_Last_Row()
{
    FlexGrid& g = *vsFlexGrid1;
    if (g.Rows() <= 1)
        return;
    g.Select(g.Rows() - 1, Col_Kouji_No);
    g.ShowCell(g.Rows() - 1, Col_Kouji_No);
}

void SeleM1::Set_Color_RTN(int R1_i, int G1_i, int B1_i, int R2_i, int G2_i, int B2_i, int Sys_Color_i)
{
    const QColor buttons = Sys_Color_i != 0 ? buttonFaceColor() : QColor(R1_i, G1_i, B1_i);
    const QColor fixed = Sys_Color_i != 0 ? buttonFaceColor() : QColor(R2_i, G2_i, B2_i);
    Command1.ForEach([&](int, QPushButton& b) { SetBackColor(&b, buttons); });
    vsFlexGrid1->SetBackColorFixed(fixed);
}

void SeleM1::Keep_Rows_Even(int Row)
{
    FlexGrid& g = *vsFlexGrid1;
    int h = g.RowHeight(Row);
    if (h < Min_Row_Height)
        h = Min_Row_Height;
    g.SetRowHeight(-1, h);
}

std::vector<int> SeleM1::Selected_Keys() const
{
    const FlexGrid& g = *vsFlexGrid1;
    std::vector<int> keys;
    const int first = std::max(1, std::min(g.Row(), g.RowSel()));
    const int last = std::min(g.Rows() - 1, std::max(g.Row(), g.RowSel()));
    for (int r = first; r <= last; ++r) {
        const int key = int(std::llround(g.ValueMatrix(r, Key_Col)));
        if (key != 0)
            keys.push_back(key);
    }
    return keys;
}

int SeleM1::Current_Key() const
{
    const FlexGrid& g = *vsFlexGrid1;
    if (g.Row() < 1 || g.Row() >= g.Rows())
        return 0;
    return int(std::llround(g.ValueMatrix(g.Row(), Key_Col)));
}

void SeleM1::Tell_None_Chosen() const
{
    // An empty list has nothing to choose; a list with rows and no row
    // under the cursor says what the button needs.
    if (vsFlexGrid1->Rows() > 1)
        MsgBox(QStringLiteral("見積を選択して下さい。"), Buttons::OK, QStringLiteral("注　意"));
}

void SeleM1::Clear_Grid()
{
    vsFlexGrid1->Clear();
    vsFlexGrid1->SetRows(1);
    Declare1::RS_Main001.close();
}

void SeleM1::SeleM1_Command1_RTN(int Index)
{
    // Held until the action ends, however it ends; the hide routine lowers it earlier.
    const ScopedFlag acting(Declare1::SeleM1_RTN_FLG);
    // Without the estimate database nothing typed into a new or opened estimate could be stored.
    if ((Index == New || Index == Select || Index == Copy) && Frame::Refuse_Without_Sekisan())
        return;
    try {
        Run_Action(Index);
    } catch (...) {
        // An action that failed after hiding the list brings it back, so that
        // the user goes on from it; the error itself is told by the caller.
        if (Declare1::SeleM1_FLG == 2 && !Windows::Any_Shown({"Main001", "EditMast1"})) {
            try {
                Open_List_RTN();
            } catch (...) {
            }
        }
        throw;
    }
}

void SeleM1::Run_Action(int Index)
{
    using Declare1::Mitumori_No;
    switch (Index) {
    case New:
        CTLForm1::SeleM1_Hide_RTN();
        Routines::Call(Routine_Names::MOption1_ShowModal);
        Mitumori_No = 0;
        Routines::Call(Routine_Names::Main001_Show);
        Events(6);
        Modu1::Set_Tree_RTN();
        break;
    case Select:
        Mitumori_No = Current_Key();
        if (Mitumori_No == 0) {
            Tell_None_Chosen();
            return;
        }
        CTLForm1::SeleM1_Hide_RTN();
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        // The header window shows the estimate and its totals; without it
        // the totals are shown here.
        if (!Routines::Call(Routine_Names::Main001_Show))
            Keisan::Goukei_Keisan();
        Events(6);
        Modu1::Set_Tree_RTN();
        break;
    case Delete: {
        // The numbers are read before the question: nothing that runs while
        // the deletion lets events through can change them.
        const std::vector<int> keys = Selected_Keys();
        // A failed deletion is told; the list is read anew all the same, so
        // that it shows what the database holds now.
        if (!keys.empty())
            guarded(Name(), QStringLiteral("Delete_Mitumori_RTN"), [&] {
                try {
                    File1::Delete_Mitumori_RTN(1, int(keys.size()), [&keys](int row) { return keys.at(size_t(row - 1)); });
                } catch (const ob::dao::DaoError&) {
                    // A file in use, read-only or on a full disk is told as such.
                    const QString cause = Save_Failure::Cause_Text(std::current_exception(), Declare1::DB_Sekisan_Path);
                    if (cause.isEmpty())
                        throw;
                    MsgBox(QStringLiteral("見積データを削除できませんでした。\r\n") + cause, Buttons::OK, QStringLiteral("注　意"));
                }
            });
        CTLForm1::SeleM1_Hide_RTN();
        MsgBox(QStringLiteral("選択画面を再表示します。"), Buttons::OK, QString());
        Open_List_RTN();
        break;
    }
    case Close:
        CTLForm1::SeleM1_Hide_RTN();
        break;
    case Copy: {
        Mitumori_No = Current_Key();
        if (Mitumori_No == 0) {
            Tell_None_Chosen();
            return;
        }
        CTLForm1::SeleM1_Hide_RTN();
        MyMSG1 dialog(MDIForm1::instance());
        dialog.ShowModal();
        Open_List_RTN();
        break;
    }
    default:
        break;
    }
}

void SeleM1::Open_List_RTN()
{
    using namespace Declare1;
    if (Windows::Is_Shown(QStringLiteral("SeleM1"))) {
        if (Instance()->m_unread)
            CTLForm1::SeleM1_Size_RTN();
        return;
    }
    Windows::Unload_If_Shown(QStringLiteral("EditMast1"));
    DoEvents();
    if (Windows::Is_Shown(QStringLiteral("Main002"))) {
        Windows::Unload(QStringLiteral("Main002"));
        Events(11);
        if (Windows::Is_Shown(QStringLiteral("Main002")))   // the level could not be stored and the user kept it
            return;
    }
    if (Windows::Is_Shown(QStringLiteral("Main001"))) {
        Windows::Unload(QStringLiteral("Main001"));
        Events(11);
        if (Windows::Is_Shown(QStringLiteral("Main001")))   // the header could not be stored: it stays as typed
            return;
    }
    Show_List();
    CTLForm1::SeleM1_Size_RTN();
    DoEvents();
}
