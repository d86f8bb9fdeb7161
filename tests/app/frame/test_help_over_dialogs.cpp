// F1 pressed in a dialog of the program: the help opens at the dialog's page
// in front of it and takes clicks while the dialog stays open, and after.
#include "FrameTestSupport.h"

#include "HelpTopics.h"
#include "ProgramRoutines.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/Prompter.h"
#include "help/HelpWindow.h"
#include "help/HtmlHelp.h"

#include "../../support/help_clicks.h"

#include <QApplication>
#include <QFileDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

using namespace frametest;
using ob::testing::ClickContentsEntry;

namespace {

class HelpOverDialogs : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Program_Routines::Register_All();
        Start();
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        ob::help::CloseAll();
        QApplication::processEvents();
        FrameTest::TearDown();
    }
};

// F1 in 使用者情報 opens user.html in front of the dialog; the help takes a
// click while the dialog is open, and another after it has closed.
TEST_F(HelpOverDialogs, F1InTheUserProfileShowsItsPageInFrontOfIt)
{
    QString dialogName, shownWhileOpen, afterClick;
    bool lentToDialog = false, visible = false;
    // Once the dialog is up and has the keyboard, as when a user presses F1
    // in it (its loading may run the event loop before; on a busy machine
    // its activation comes a little after it is shown).
    QTimer poll;
    poll.setInterval(10);
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        if (QApplication::activeWindow() != dialog && ++polls < 500)
            return;
        poll.stop();
        dialogName = dialog->objectName();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != dialog)
            focus = dialog;
        QTest::keyClick(focus, Qt::Key_F1);
        QApplication::processEvents();
        if (ob::help::OpenWindowCount() == 1) {
            ob::help::HelpWindow* w = ob::help::OpenWindow(0);
            shownWhileOpen = w->browser()->source().path();
            visible = w->isVisible();
            lentToDialog = w->windowHandle() && w->windowHandle()->transientParent() == dialog->windowHandle();
            ClickContentsEntry(w, 0);
            afterClick = w->browser()->source().path();
        }
        dialog->close();
    });
    poll.start();
    ASSERT_TRUE(Routines::Call(Routine_Names::User1_ShowModal));
    QApplication::processEvents();
    EXPECT_EQ(dialogName, QStringLiteral("User1"));
    EXPECT_EQ(shownWhileOpen, QStringLiteral("/user.html"));
    EXPECT_TRUE(visible);
    EXPECT_TRUE(lentToDialog) << "the help is not in front of the dialog";
    EXPECT_EQ(afterClick, QStringLiteral("/index.html")) << "the open dialog blocks the help";

    ASSERT_EQ(ob::help::OpenWindowCount(), 1);
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    EXPECT_EQ(w->windowHandle()->transientParent(), main->windowHandle());
    ClickContentsEntry(w, 1);
    EXPECT_EQ(w->browser()->source().path(), QStringLiteral("/start.html"));
}

// The common dialogs have no window of their own: F1 in the printer dialog
// of プリンターの設定, in the backup, restore and CSV file dialogs opens
// their pages; in a file dialog without a page of its own (a CSV export),
// that of the window in front of the main window.
TEST_F(HelpOverDialogs, TheCommonDialogsOpenTheirPages)
{
    const struct {
        const char* title;
        const char* page;
    } files[] = {
        {"バックアップの作成", "maintenance.html#backup"},
        {"バックアップよりコピー", "maintenance.html#restore"},
        {"CSVファイルを開く", "import.html#csv"},
        {"ORBELホーム 構造ファイルを開く", "import.html#sibling"},
        {"", "worksheet.html"},
    };
    for (const auto& f : files) {
        QFileDialog dialog(main.get());
        ob::forms::ScreenPrompter::prepareFileDialog(dialog, {QString::fromUtf8(f.title), QString(), QString(), QString()},
                                                     true);
        auto* anyChild = dialog.findChild<QWidget*>();
        ASSERT_NE(anyChild, nullptr);
        EXPECT_EQ(Help_Topics::Topic_For(anyChild, QStringLiteral("Main003")), QString::fromUtf8(f.page)) << f.title;
    }
    ob::forms::PrinterDialog printers(QStringLiteral("プリンターの設定"), {QStringLiteral("事務所")}, QString(), main.get());
    EXPECT_EQ(Help_Topics::Topic_For(printers.findChild<QWidget*>(), QString()), QStringLiteral("print.html#printer"));
}

} // namespace
