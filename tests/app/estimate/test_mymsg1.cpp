// The copy-as-new dialog: where it stands, its blank title, and a copy that
// fails with an error it does not report itself.
#include "DBTool2.h"
#include "Declare1.h"
#include "MyMSG1.h"

#include "forms/Prompter.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using ob::forms::Answer;
using ob::forms::Buttons;
using ob::forms::DefaultButton;
using ob::forms::Icon;
using ob::forms::ScriptedPrompter;

namespace {

// Answers as the scripted prompter does, but its first `failures` questions
// raise instead of answering.
class FailingPrompter : public ScriptedPrompter {
public:
    int failures = 0;
    Answer message(const QString& text, const QString& title, Buttons buttons, Icon icon,
                   DefaultButton defaultButton) override
    {
        const Answer a = ScriptedPrompter::message(text, title, buttons, icon, defaultButton);
        if (failures > 0) {
            --failures;
            throw std::runtime_error("message box failed");
        }
        return a;
    }
};

TEST(MyMSG1, StandsCentredOverTheMainWindowWithABlankTitle)
{
    struct Case { QRect main; bool centred; };
    const Case cases[] = {
        {QRect(300, 200, 1000, 700), true},
        {QRect(40, 30, 800, 600), true},
        {QRect(500, 400, 300, 80), false},   // smaller than the dialog: the system's place
    };
    for (const Case& c : cases) {
        QWidget main;
        main.setGeometry(c.main);
        main.show();
        MyMSG1 dlg(&main);
        const QPoint before = dlg.frameGeometry().topLeft();
        dlg.Load();
        const QRect outer = main.frameGeometry(), inner = dlg.frameGeometry();
        if (c.centred) {
            EXPECT_LE((inner.center() - outer.center()).manhattanLength(), 2) << c.main.x();
        } else {
            EXPECT_EQ(inner.topLeft(), before) << c.main.x();
        }
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral(" "));   // not the program's name
        dlg.Unload();
    }
}

TEST(MyMSG1, FailedCopyFreesTheDialogAndTellsTheUser)
{
    FailingPrompter prompter;
    prompter.failures = 2;   // the copy's own two messages fail, so its error escapes it
    Declare1::DB_Sekisan = {};
    Declare1::Mitumori_No = 7;
    MyMSG1 dlg;
    dlg.Load();
    EXPECT_NO_THROW(dlg.Command1(0).click());
    EXPECT_EQ(dlg.Copy_FLG, 0);
    const QStringList texts = prompter.texts();
    ASSERT_GE(texts.size(), 3);
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("エラーが発生しました。(MyMSG1:Copy_Mitumori_RTN)")))
        << texts[2].toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("選択画面を再表示します。。"));
    EXPECT_FALSE(dlg.IsLoaded());   // closed as after any copy: the list comes back
}

} // namespace
