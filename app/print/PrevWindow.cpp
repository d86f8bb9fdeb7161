#include "PrevWindow.h"

#include "Declare1.h"
#include "MDIForm1.h"
#include "PrintRun.h"

#include "forms/EventGuard.h"
#include "window/WindowHandles.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {
QPointer<PrevWindow> g_window;
}

PrevWindow::PrevWindow(QWidget* parent) : Form(QStringLiteral("PrevWindow"), parent)
{
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
}

PrevWindow::~PrevWindow()
{
    if (g_window == this)
        Declare1::PrevWindow_Open_flg = 0;
}

PrevWindow* PrevWindow::Instance() { return g_window; }

void PrevWindow::Form_Load()
{
    Load_flg = 1;
    Declare1::PrevWindow_Open_flg = 1;
    SetCaption(Declare1::Print_Doc_Name + QStringLiteral("　印刷プレビュー"));
}

// The first resize comes from showing the window maximised, before the run
// has attached the preview; every later one fits the preview to the window.
void PrevWindow::Form_Resize()
{
    if (Load_flg == 1) {
        Load_flg = 0;
        return;
    }
    if (const std::shared_ptr<Print_Run::CWRPreview> preview = Print_Run::WR_Preview) {
        try {
            preview->ResizeWindow();
        } catch (...) {
            // No open preview in the window: nothing to fit.
        }
    }
}

// The preview in the window goes with it: closing it raises the control's
// preview-closed event, whose handler forgets the preview.
void PrevWindow::Form_Unload(int&)
{
    Declare1::PrevWindow_Open_flg = 0;
    if (g_window == this)
        g_window = nullptr;
    if (const std::shared_ptr<Print_Run::CWRPreview> preview = Print_Run::WR_Preview) {
        if (Declare1::Preview_Open_flg) {
            Declare1::Preview_Open_flg = false;
            try {
                preview->ClosePreview();
            } catch (...) {
            }
        }
    }
}

bool PrevWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate && IsLoaded()) {
        QTimer::singleShot(0, this, ob::forms::guardedSlot(Name(), QStringLiteral("Form_Deactivate"), [this] {
            if (IsLoaded() && QApplication::activeWindow() == MDIForm1::instance() && MDIForm1::instance())
                activateWindow();
        }));
    }
    return Form::event(e);
}

int32_t PrevWindow::Show_Window()
{
    if (g_window)
        g_window->Unload();
    g_window = new PrevWindow;
    g_window->Load();
    g_window->showMaximized();
    g_window->raise();
    g_window->activateWindow();
    return int32_t(ob::window::HandleOf(g_window));
}

void PrevWindow::Unload_Window()
{
    if (g_window)
        g_window->Unload();
}
