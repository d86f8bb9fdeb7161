// Each print dialog drawn offscreen: every caption whole at the dialog's
// own fonts, and no minimise or maximise box on a dialog.
#include "PFont1.h"
#include "POption1.h"
#include "PProgress.h"
#include "Print02.h"
#include "Print03.h"
#include "Print04.h"

#include "Declare1.h"
#include "forms/Prompter.h"
#include "text_fit.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Six dialogs under two colour settings give twelve passes. The checks inside are EXPECTs, so one
// cut caption does not stop the later passes, and the trace names the dialog that failed.
TEST(PrintDialogTexts, EveryCaptionFitsItsControl)
{
    ob::forms::ScriptedPrompter prompter;
    const struct {
        const char* name;
        // A factory, not a ready dialog, so that each pass builds its own after the colour number
        // is set.
        std::function<std::unique_ptr<ob::forms::Form>()> make;
    } dialogs[] = {
        {"PFont1", [] { return std::make_unique<PFont1>(); }},
        {"Print02", [] { return std::make_unique<Print02>(); }},
        {"Print03", [] { return std::make_unique<Print03>(); }},
        {"Print04", [] { return std::make_unique<Print04>(); }},
        {"POption1", [] { return std::make_unique<POption1>(); }},
        {"PProgress", [] { return std::make_unique<PProgress>(); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        for (const char* theme : {"1", "4"}) {
            Declare1::Reset();
            // Set after the reset and before make(), so the dialog is constructed and loaded with
            // this colour number in place.
            Declare1::Color_No = QString::fromLatin1(theme);
            std::unique_ptr<ob::forms::Form> dialog = d.make();
            dialog->Load();
            dialog->show();
            // Lets the events queued by show() run before the texts are measured.
            QApplication::processEvents();
            dialog->grab();   // drawn as it is shown
            const QStringList cut = ob::testing::Cut_Texts(dialog.get());
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            dialog->Unload();
        }
    }
}

TEST(PrintDialogTexts, TheOffsetsHintShowsWhole)
{
    ob::forms::ScriptedPrompter prompter;
    POption1 dialog;
    dialog.Load();
    dialog.show();
    // Fatal, because the lines below dereference the label.
    ASSERT_NE(dialog.Label2, nullptr);
    EXPECT_EQ(dialog.Label2->text(), QStringLiteral("※上寄せ　及び　左寄せは、”－（マイナス）”値で、入力して下さい。"));
    // The height the text needs when wrapped at the label's width: needing 30 pixels in a label 28
    // high would fail.
    EXPECT_LE(dialog.Label2->heightForWidth(dialog.Label2->width()), dialog.Label2->height());
    // It stays clear of the buttons below it.
    EXPECT_LE(dialog.Label2->geometry().bottom(), dialog.Command2(0).geometry().top());
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    dialog.Unload();
}
