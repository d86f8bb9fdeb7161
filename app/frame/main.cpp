// OBSeki: the estimating program. Its data folder is the current folder at start.
#include "Frame.h"
#include "FrameBindings.h"
#include "MDIForm1.h"
#include "StartForm.h"

#include "ErrorReaders.h"
#include "ProgramRoutines.h"
#include "ReportModule.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"
#include "spooler/Answers.h"

int main(int argc, char** argv)
{
    ob::forms::GuardedApplication app(argc, argv);
    ErrorReaders::Install();
    Frame::Load_Qt_Translations();
    app.setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    Frame::Bind_Program_Modules();
    // A print spooler that stops answering leaves the windows painting.
    ob::spooler::KeepWindowsPainting(true);
    // The windows register the routines the main window calls by name, and
    // the report modules enter the print dialogs' table of layouts.
    Program_Routines::Register_All();
    Reports::Register_Modules();
    MDIForm1 main;
    bool secondInstance = false;
    // A failure of the start-up is shown; the main window stays usable.
    ob::forms::guarded(QStringLiteral("StartForm"), QStringLiteral("Form_Load"),
                       [&] { secondInstance = !StartForm::Form_Load(main); });
    if (secondInstance)
        return 0;   // another instance runs: end at once, silently
    if (!main.isVisible())
        main.showMaximized();   // a start-up cut short still leaves the window to work in
    return app.exec();
}
