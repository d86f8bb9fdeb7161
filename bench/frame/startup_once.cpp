// Helper of bench_startup: the program's start-up as its main runs it (the
// same application object, translations, font, module bindings and every
// registration of routines and report modules, in the same order), to a
// usable main window painted once, then the end without the question.
#include "Frame.h"
#include "FrameBindings.h"
#include "FrameDb.h"
#include "MDIForm1.h"
#include "StartForm.h"

#include "ErrorReaders.h"
#include "ProgramRoutines.h"
#include "ReportModule.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Units.h"

#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    ob::forms::GuardedApplication app(argc, argv);
    ErrorReaders::Install();
    Frame::Load_Qt_Translations();
    app.setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    ob::forms::ScriptedPrompter quiet;   // start-up asks nothing
    Frame::Bind_Program_Modules();
    Program_Routines::Register_All();
    Reports::Register_Modules();
    MDIForm1 main;
    if (!StartForm::Form_Load(main))
        return 2;
    QCoreApplication::processEvents();
    const bool painted = !main.grab().isNull();
    // The size painted, for bench_startup to compare with the bare window's.
    std::printf("%dx%d\n", main.width(), main.height());
    std::fflush(stdout);
    FrameDb::Close();
    return painted && quiet.unexpected == 0 ? 0 : 1;
}
