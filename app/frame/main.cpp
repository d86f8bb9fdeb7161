// OBSeki: the estimating program. Its data folder is the current folder at start.
#include "Frame.h"
#include "FrameBindings.h"
#include "MDIForm1.h"
#include "StartForm.h"

#include "ErrorReaders.h"
#include "Main002.h"
#include "Estimate_Routines.h"
#include "KKyaku1.h"
#include "Mast_Routines.h"
#include "Main003.h"
#include "DBTool1.h"
#include "Print_Routines.h"
#include "ReportModule.h"
#include "Dentaku.h"
#include "EditTanni.h"
#include "Q3Option1.h"
#include "Sort_Key.h"
#include "SeleWork1.h"
#include "StagingSortKey.h"
#include "Work1.h"
#include "Work12.h"
#include "Work13.h"
#include "GetCSV.h"
#include "Work2.h"
#include "GetCSV2.h"
#include "GetCSV3.h"
#include "GetCSV4.h"
#include "Work3.h"
#include "Work4.h"
#include "Work5.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

int main(int argc, char** argv)
{
    ob::forms::GuardedApplication app(argc, argv);
    ErrorReaders::Install();
    Frame::Load_Qt_Translations();
    app.setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    Frame::Bind_Program_Modules();
    // The windows of the estimate register the routines the main window calls by name.
    Estimate_Routines::Register();
    Detail_Routines::Register();
    KKyaku1::Register_Routines();
    Mast_Routines::Register();
    Main003::Register_Routines();
    DBTool1::Register_Routines();
    Print_Routines::Register();
    // The report modules enter the print dialogs' table of layouts.
    Reports::Register_Modules();
    Dentaku::Register_Routines();
    EditTanni::Register_Routines();
    Q3Option1::Register_Routines();
    Sort_Key::Register_Routines();
    SeleWork1::Register_Routines();
    Work1::Register_Routines();
    Work12::Register_Routines();
    Work13::Register_Routines();
    GetCSV::Register_Routines();
    Work2::Register_Routines();
    GetCSV2::Register_Routines();
    Work3::Register_Routines();
    GetCSV3::Register_Routines();
    Work4::Register_Routines();
    GetCSV4::Register_Routines();
    Work5::Register_Routines();
    Staging_Sort_Key::Register_Routines();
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
