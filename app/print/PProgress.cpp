/*
 * Shows the progress of long runs in a single shared window. Callers reach it through static
 * functions, also installed as hooks, which act on the guarded pointer g_window. Showing creates
 * the window if needed, and unloading clears the open flag and hands the focus back to the print
 * dialogs.
 */
#include "PProgress.h"

#include "Declare1.h"
#include "Hooks.h"
#include "MainWindowServices.h"
#include "PrintDialogs.h"
#include "Windows.h"

#include "forms/Units.h"

#include <QPointer>

#include <algorithm>

using namespace ob::forms;

namespace {
QPointer<PProgress> g_window;
}

PProgress::PProgress(QWidget* parent) : Form(QStringLiteral("PProgress"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(twipsToPixels(6015), twipsToPixels(840));
    SetCaption(QStringLiteral("印刷中"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    placeTwips(Label1, 0, 0, 5970, 345);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    placeTwips(ProgressBar1, 0, 390, 5985, 435);
}

PProgress::~PProgress()
{
    // Covers destruction without a preceding unload; an instance that is not the shared one leaves
    // the flag alone.
    if (g_window == this)
        Declare1::PProgress_Open_flg = 0;
}

PProgress* PProgress::Instance() { return g_window; }

void PProgress::Form_Load()
{
    // The lower right corner, not the centre, at half the main window's size.
    if (const auto main = Main_Window::Current().Window_Place()) {
        // The window's lower right corner goes to this point. With the area at (0, 40) and a 1200
        // by 800 frame the point is (600, 440), so a 401 by 56 window moves to (199, 384).
        const QPoint corner = main->area.topLeft() + QPoint(main->frame.width() / 2, main->frame.height() / 2);
        move(corner - QPoint(width(), height()));
    }
    Declare1::PProgress_Open_flg = 1;
}

void PProgress::Form_Unload(int&)
{
    Declare1::PProgress_Open_flg = 0;
    Print_Dialogs::Focus_After_Progress();
}

void PProgress::Show_Window(const QString& caption, const QString& message)
{
    if (!g_window) {
        g_window = new PProgress(Windows::Main_Parent());
        g_window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // Closing deletes the window and empties g_window, so the next call builds a new one.
        g_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_window->SetCaption(caption);
    g_window->Label1->setText(message);
    g_window->Show();
    // Paints at once, because the caller's run may not return to the event loop for some time.
    g_window->repaint();
}

void PProgress::Set_Value(int value)
{
    if (!g_window)
        return;
    // Values outside the bar's range are clamped: 130 shows as 100.
    g_window->ProgressBar1->setValue(std::clamp(value, 0, 100));
    g_window->ProgressBar1->repaint();
}

void PProgress::Unload_Window()
{
    if (g_window)
        g_window->Unload();
}

void PProgress::Install_Hooks()
{
    Hooks::PProgress_Show = &PProgress::Show_Window;
    Hooks::PProgress_Value = &PProgress::Set_Value;
    Hooks::PProgress_Unload = &PProgress::Unload_Window;
}
