// Helper of bench_startup: the program's start-up as its main runs it, to a
// usable main window painted once, then the end without the question.
#include "Frame.h"
#include "FrameBindings.h"
#include "FrameDb.h"
#include "MDIForm1.h"
#include "StartForm.h"

#include "forms/Prompter.h"
#include "forms/Units.h"

#include <QApplication>
#include <QPixmap>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    ob::forms::ScriptedPrompter quiet;   // start-up asks nothing
    Frame::Bind_Program_Modules();
    MDIForm1 main;
    if (!StartForm::Form_Load(main))
        return 2;
    QCoreApplication::processEvents();
    const bool painted = !main.grab().isNull();
    FrameDb::Close();
    return painted && quiet.unexpected == 0 ? 0 : 1;
}
