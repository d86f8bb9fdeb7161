// OBSeki: the estimating program. Its data folder is the current folder at start.
#include "FrameBindings.h"
#include "MDIForm1.h"
#include "StartForm.h"

#include "Main002.h"
#include "Estimate_Routines.h"

#include "forms/Units.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    Frame::Bind_Program_Modules();
    // The windows of the estimate register the routines the main window calls by name.
    Estimate_Routines::Register();
    Detail_Routines::Register();
    MDIForm1 main;
    if (!StartForm::Form_Load(main))
        return 0;   // another instance runs: end at once, silently
    return app.exec();
}
