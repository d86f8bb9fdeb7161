// The report control's preview events of the main window: printing pages
// from a preview and forgetting a preview whose window closed.
#include "MDIForm1.h"

#include "Declare1.h"
#include "Frame.h"
#include "PrintRun.h"
#include "PrinterChoice.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/EventGuard.h"
#include "spooler/Answers.h"

using kt::control::CWRPreview;
using kt::control::CWRPrinter;

// Hands the print run its printer lookups and hooks the preview events onto its report control,
// whether that control exists yet or not. The lambdas hold a bare pointer to this window, so they
// are valid only while it lives.
void MDIForm1::bindReportControl()
{
    Print_Run::Chosen_Printer = [] { return Printer_Choice::For_Run(); };
    Print_Run::Kept_Printer = [] { return Frame::Current_Printer; };
    Print_Run::On_Control_Created = [this](Print_Run::CVORIVE30Ctrl& control) {
        control.events.PreviewPrint = [this](const std::shared_ptr<CWRPreview>& preview, int32_t start, int32_t end) {
            ob::forms::guarded(objectName(), QStringLiteral("VE3ZOZO1_PreviewPrint"),
                               [&] { VE3ZOZO1_PreviewPrint(preview, start, end); });
        };
        control.events.PreviewWndClose = [this](const std::shared_ptr<CWRPreview>& preview) {
            ob::forms::guarded(objectName(), QStringLiteral("VE3ZOZO1_PreviewWndClose"),
                               [&] { VE3ZOZO1_PreviewWndClose(preview); });
        };
    };
    // A control made before the hook was set has no handlers yet, so the hook is run on it by
    // hand.
    if (Print_Run::Has_Control())
        Print_Run::On_Control_Created(Print_Run::VE3ZOZO1());
}

// A failure is reported in the drivers' form and ends the printing; the job
// is then abandoned, as is a range that holds no page.
void MDIForm1::VE3ZOZO1_PreviewPrint(const std::shared_ptr<CWRPreview>& Preview, int32_t StartPage, int32_t EndPage)
{
    // One print command at a time (a print dialog's may be waiting).
    if (!Preview || ob::spooler::CommandRunning())
        return;
    const QString mask = Print_Run::Layer_Mask_Of(Preview.get());
    Print_Run::CVORIVE30Ctrl& control = Print_Run::VE3ZOZO1();
    std::shared_ptr<CWRPrinter> printer;
    bool open = false;
    int sent = 0;
    try {
        // The scope ends with the try block, so the command has stopped counting as running before
        // the catch below reports a failure.
        const ob::spooler::CommandScope command;
        const QString name = Printer_Choice::For_Run();
        printer = name.isEmpty() ? control.CreatePrinter()
                                 : control.CreatePrinter(kt::control::Value::str(name));
        printer->setCancelDlg(false);
        printer->OpenPrinter(Print_Run::Owner_Window ? Print_Run::Owner_Window() : 0);
        open = true;
        for (int32_t page = StartPage; page <= EndPage; ++page) {
            // All five layers are set again before each page, from the mask read once at the
            // start.
            for (int layer = 1; layer <= 5; ++layer)
                Preview->setPrintLayer(layer, Print_Run::Layer_On(mask, layer));
            printer->PreviewPrint(Preview, page);
            // Pages 3 to 5 send three; a range of 4 to 3 sends none, and ClosePrinter is then
            // given false.
            ++sent;
        }
        printer->ClosePrinter(sent > 0);
        // Cleared only once ClosePrinter has returned: if it throws, the catch closes again with
        // false, but a throw from Delete does not close twice.
        open = false;
        printer->Delete();
    } catch (...) {
        Print_Run::Report_Failure(std::current_exception());
        if (printer) {
            // Closing and deleting have separate try blocks, so a failed close does not skip the
            // Delete.
            try {
                if (open)
                    printer->ClosePrinter(false);
            } catch (...) {
            }
            try {
                printer->Delete();
            } catch (...) {
            }
        }
        control.ClearLastError();
    }
}

void MDIForm1::VE3ZOZO1_PreviewWndClose(const std::shared_ptr<CWRPreview>&)
{
    // The preview passed in is not compared with the kept one: whichever closes, the kept pointer
    // is dropped.
    Print_Run::WR_Preview = nullptr;
    Declare1::Preview_Open_flg = false;
    if (Declare1::PrevWindow_Open_flg == 1)
        Routines::Call(Routine_Names::PrevWindow_Unload);
}
