// The program ended while a print command waits: the main window's close
// asked while the command waits for a spooler that does not answer ends the
// program once the command is over, with its exit copies; a close asked
// while the preview's page range dialog is open ends it too, and crashes
// nothing.
#include "FrameTestSupport.h"

#include "Main001.h"
#include "PFont1.h"
#include "PrintDialogs.h"
#include "ProgramRoutines.h"
#include "ReportModule.h"
#include "Windows.h"

#include "../print/PrintTestSupport.h"
#include "spooler/Answers.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace frametest;
using ob::forms::Answer;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new printtest::OneQueue);
using printtest::spooler;

class PrintWait : public FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Program_Routines::Register_All();
        Reports::Register_Modules();
        Start();
        main->show();
        QApplication::processEvents();
        ob::spooler::SetAnswerWaitSeconds(2);
        ob::spooler::KeepWindowsPainting(true);
    }
    void TearDown() override
    {
        spooler->resume();
        ob::spooler::KeepWindowsPainting(false);
        ob::spooler::SetAnswerWaitSeconds(5);
        for (const char* w : {"Print01", "PFont1", "PrevWindow"})
            Windows::Unload_If_Open(QString::fromLatin1(w));
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        QApplication::processEvents();
        FrameTest::TearDown();
    }
    // The cover's print dialog of a new estimate, opened from the menu and
    // the document chooser.
    Print_Dialogs::Print_Dialog* Cover_Dialog()
    {
        Declare1::Mitumori_No = 0;
        EXPECT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
        main->Text1(0).setText(QStringLiteral("1,000,000"));
        main->Command1_Click();
        prompter.answers = {Answer::No};   // the breakdown's groups not shown
        main->mnuFPrint_Click();
        QApplication::processEvents();
        PFont1::Instance()->Command1_Click(0);
        QApplication::processEvents();
        auto* dialog = qobject_cast<Print_Dialogs::Print_Dialog*>(Print_Dialogs::Find(QStringLiteral("Print01")));
        QElapsedTimer t;
        t.start();
        while (Print_Dialogs::Looking_At_Printers() && t.elapsed() < 10000)
            QApplication::processEvents();
        prompter.asked.clear();
        return dialog;
    }
    // Events served until the program has ended (the quit hook ran).
    void Wait_For_The_End()
    {
        QElapsedTimer t;
        t.start();
        while (quits == 0 && t.elapsed() < 10000)
            QApplication::processEvents();
    }
    void Expect_Ended_With_Exit_Copies()
    {
        EXPECT_EQ(quits, 1) << prompter.texts().join(u'|').toStdString();
        EXPECT_TRUE(prompter.texts().contains(QStringLiteral("積算システムを終了します。")));
        EXPECT_TRUE(QFileInfo::exists(Declare1::BK_Sekisan_Path)) << "the exit copies were made";
        EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(u'|').toStdString();
    }
};

} // namespace

// The window manager's close of the main window, or 終了 chosen from the
// menu, while 印　刷 waits: the command ends with its message, then the
// program asks and ends.
TEST_F(PrintWait, TheEndAskedDuringThePrintsWaitEndsTheProgramOnceTheWaitIsOver)
{
    struct Case {
        const char* what;
        std::function<void(MDIForm1&)> ask;
    };
    const Case cases[] = {
        {"the window's close", [](MDIForm1& m) { m.windowHandle()->close(); }},
        {"終了 from the menu", [](MDIForm1& m) { m.Item(QStringLiteral("munFEND"))->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!main)
            Start();
        main->show();
        quits = 0;
        QFile::remove(Declare1::BK_Sekisan_Path);
        Print_Dialogs::Print_Dialog* dialog = Cover_Dialog();
        ASSERT_NE(dialog, nullptr);
        bool asked = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (asked || !ob::spooler::Awaiting())
                return;
            asked = true;
            c.ask(*main);
        });
        user.start(20);
        prompter.answers = {Answer::OK, Answer::OK};
        ASSERT_TRUE(spooler->pause());
        dialog->Command1(1).click();
        user.stop();
        ASSERT_TRUE(asked) << "the command waited";
        EXPECT_EQ(quits, 0) << "not while the command ran";
        ASSERT_FALSE(prompter.asked.empty());
        EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("プリンターが応答しません。")))
            << prompter.asked[0].text.toStdString();
        spooler->resume();
        Wait_For_The_End();
        Expect_Ended_With_Exit_Copies();
        main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
    }
}

// The program asked to end while the preview's 印刷 shows its page range
// dialog: the preview goes, and the dialog with it.
TEST_F(PrintWait, AnEndAskedWhileThePreviewsRangeDialogIsOpenCrashesNothing)
{
    Print_Dialogs::Print_Dialog* dialog = Cover_Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->Command1(0).click();
    QApplication::processEvents();
    QAction* print = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("KtDsply30FramClass") && w->isVisible())
            for (QAction* a : w->findChildren<QAction*>())
                if (a->text() == QStringLiteral("印刷"))
                    print = a;
    if (!print)
        GTEST_SKIP() << "no preview window on this engine";
    bool asked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (asked || !modal || modal->objectName() != QLatin1String("KTDsp30PrevPrtDlg"))
            return;
        asked = true;
        main->close();
    });
    user.start(20);
    prompter.answers = {Answer::OK};
    print->trigger();
    user.stop();
    EXPECT_TRUE(asked) << "the range dialog was shown";
    Wait_For_The_End();
    Expect_Ended_With_Exit_Copies();
}

