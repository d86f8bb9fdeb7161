/*
 * Lays out the estimate list, the master picker and the master editor inside the main window, and
 * has their contents filled or cleared. Each sizing routine looks its window up by object name,
 * measures it in twips and hands the numbers to a layout function that only computes rectangles or
 * heights. The results are then applied, and the matching routine of the window is run by name
 * through Routines::Call. Layout comes before filling, and a window that is not found is left out
 * without a message.
 */
#include "CTLForm1.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "SaveFailure.h"
#include "Routines.h"
#include "Windows.h"

#include "dao/FileClaim.h"
#include "forms/EventGuard.h"
#include "forms/Form.h"
#include "forms/Prompter.h"
#include "forms/Units.h"

#include <QMdiSubWindow>

namespace CTLForm1 {
namespace {

ob::forms::Form* window(const QString& name)
{
    MDIForm1* main = MDIForm1::instance();
    if (!main)
        return nullptr;
    // The name is compared with the inner widget's, not the subwindow frame's. A widget of that
    // name that is no Form gives null, so callers must test the result.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return qobject_cast<ob::forms::Form*>(sub->widget());
    return nullptr;
}

QWidget* control(QWidget* form, const QString& name) { return form->findChild<QWidget*>(name); }

double heightTwips(QWidget* w) { return ob::forms::pixelsToTwips(w->height()); }

void place(QWidget* w, const QRectF& r)
{
    // A window lower than its buttons gives the grid a negative height, which becomes 0 here. A
    // control that was not found is skipped.
    if (w)
        ob::forms::placeTwips(w, r.left(), r.top(), std::max(0.0, r.width()), std::max(0.0, r.height()));
}

void applyButtonsAndGrid(ob::forms::Form* form, const ButtonsAndGrid& layout)
{
    for (const auto& [index, r] : layout.buttons)
        place(control(form, QStringLiteral("Command1(%1)").arg(index)), r);
    place(control(form, QStringLiteral("vsFlexGrid1")), layout.grid);
}

double buttonHeight(ob::forms::Form* form)
{
    QWidget* b = control(form, QStringLiteral("Command1(0)"));
    return b ? heightTwips(b) : 0;
}

// The list's preparation and fill: an error of one step does not stop the
// next, and the layout goes on. The first error is told once; the same
// error again (at every resize of the main window) is not told again until
// a fill has succeeded.
void Fill_List()
{
    std::exception_ptr first;
    for (const QString& step : {Routine_Names::SeleM1_SeleM1_Set_vsF1, Routine_Names::SeleM1_SeleM1_Set_Data_to_vsF1}) {
        try {
            Routines::Call(step);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    // Kept between calls, so the comparison is by text: a different cause is told even when no
    // fill has succeeded in between.
    static QString told;
    if (!first) {
        told.clear();
        return;
    }
    // Told once while the same cause lasts; the list is read again when it
    // is next shown.
    QString text = QStringLiteral("見積の一覧を読み込めませんでした。\r\n");
    if (Save_Failure::Cause_Of(first) == Save_Failure::Cause::In_Use)
        text += ob::dao::inUseText(Declare1::DB_Sekisan_Path)
                + QStringLiteral("\r\nそのプログラムが使い終わってから、もう一度一覧を表示して下さい。");
    else
        text += ob::forms::readCaughtError(first).description;
    if (text == told)
        return;
    // Recorded before the box opens, so a fill that runs while it is up finds the text already
    // told.
    told = text;
    ob::forms::MsgBox(text, ob::forms::Buttons::OK, QStringLiteral("注　意"), ob::forms::Icon::Exclamation);
}

} // namespace

ButtonsAndGrid SeleM1_Layout(double W, double H, double bh)
{
    ButtonsAndGrid out;
    const double w = W / 5, top = H - bh - 1;
    // Pairs of control index and left edge, in order from left to right: button 4 stands in the
    // middle. With W = 5000 the left edges are 0, 1000, 2001, 3001 and 4001.
    const std::pair<int, double> order[] = {{0, 0}, {1, w}, {4, w * 2 + 1}, {2, w * 3 + 1}, {3, w * 4 + 1}};
    for (const auto& [index, left] : order)
        out.buttons[index] = QRectF(left, top, w, bh);
    out.grid = QRectF(0, 0, W, top - 1);
    return out;
}

ButtonsAndGrid SeleMast1_Layout(double W, double H, double bh)
{
    ButtonsAndGrid out;
    const double top = H - bh - 1;
    out.buttons[0] = QRectF(0, top, W / 2, bh);
    out.buttons[1] = QRectF(W / 2, top, W / 2, bh);
    out.grid = QRectF(0, 0, W, top - 1);
    return out;
}

// The sheet gets what the editor leaves, but at least 1000 twips. With mainH 8000, an editor of
// 5000 leaves the sheet 3000 from 5000 down; an editor of 7500 would leave 500, so it is cut to
// 7000 and the sheet gets 1000.
EditorSplit EditMast1_Split(double mainH, double editorOuterHeight)
{
    EditorSplit s{editorOuterHeight, editorOuterHeight, mainH - editorOuterHeight};
    if (s.sheetHeight < 1000) {
        s.editorHeight = mainH - 1000;
        s.sheetTop = s.editorHeight;
        s.sheetHeight = 1000;
    }
    return s;
}

void SeleM1_Size_RTN()
{
    // Marked before the checks below, so the list counts as shown even when its layout and fill
    // are skipped.
    Windows::Mark_Shown(QStringLiteral("SeleM1"));
    if (Declare1::SeleM1_RTN_FLG == 1 || Declare1::Resize_Form == QLatin1String("mdiform"))
        return;
    MDIForm1* main = MDIForm1::instance();
    ob::forms::Form* list = window(QStringLiteral("SeleM1"));
    if (!main || !list)
        return;
    if (QWidget* frame = list->FrameWindow()) {
        frame->showNormal();
        ob::forms::placeTwips(frame, 0, 0, main->ScaleWidth(), main->ScaleHeight());
    }
    // The inner size is read only now, after the frame has been given its new size.
    applyButtonsAndGrid(list, SeleM1_Layout(list->ScaleWidth(), list->ScaleHeight(), buttonHeight(list)));
    Fill_List();
}

void SeleM1_Hide_RTN()
{
    // Runs first: if it throws, the list stays visible and its flag unchanged.
    Routines::Call(Routine_Names::SeleM1_Clear_Grid);   // empties the grid and closes RS_Main001
    Windows::Mark_Kept_Hidden(QStringLiteral("SeleM1"));
    Declare1::SeleM1_RTN_FLG = 0;
    if (ob::forms::Form* list = window(QStringLiteral("SeleM1")))
        list->Hide();
}

void SeleMast1_Size_RTN()
{
    ob::forms::Form* picker = window(QStringLiteral("SeleMast1"));
    if (!picker)
        return;
    applyButtonsAndGrid(picker, SeleMast1_Layout(picker->ScaleWidth(), picker->ScaleHeight(), buttonHeight(picker)));
    Routines::Call(Routine_Names::SeleMast1_SeleMast1_Set_vsF1);
}

void EditMast1_Size_RTN()
{
    MDIForm1* main = MDIForm1::instance();
    ob::forms::Form* editor = window(QStringLiteral("EditMast1"));
    if (!main || !editor || editor->ScaleHeight() <= 3)
        return;
    place(control(editor, QStringLiteral("vsFlexGrid1")), QRectF(0, 0, editor->ScaleWidth(), editor->ScaleHeight()));
    const bool w4 = Windows::Is_Shown(QStringLiteral("Work4")), w5 = Windows::Is_Shown(QStringLiteral("Work5"));
    if (!w4 && !w5)
        return;
    QWidget* frame = editor->FrameWindow();
    frame->showNormal();
    // The frame's height is taken after showNormal, so a maximized height does not enter the
    // split.
    const EditorSplit s = EditMast1_Split(main->ScaleHeight(), heightTwips(frame));
    ob::forms::placeTwips(frame, 0, 0, main->ScaleWidth(), s.editorHeight);
    // Work4 goes first when both sheets are shown. The sheet receives its top and height and
    // places itself.
    Routines::Call(w4 ? Routine_Names::Work4_Resize2 : Routine_Names::Work5_Resize2, {s.sheetTop, s.sheetHeight});
}

} // namespace CTLForm1
