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
#include <QLibraryInfo>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QWindow>

#include <functional>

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

// What F1 pressed in a modal dialog did: the dialog's name and title, the
// page the help showed (with its section) while the dialog was open.
struct F1_In_Dialog {
    QString dialog, title, page;
};

// Runs `routine`, which shows a modal dialog; once the dialog is up and has
// the keyboard, presses F1 where the keyboard is, as a user does (its
// loading may run the event loop before; on a busy machine its activation
// comes a little after it is shown), hands the dialog and the help to
// `whileOpen`, and closes the dialog.
F1_In_Dialog Press_F1_In(const QString& routine,
                         const std::function<void(QWidget*, ob::help::HelpWindow*)>& whileOpen = {})
{
    F1_In_Dialog seen;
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
        seen.dialog = dialog->objectName();
        seen.title = dialog->windowTitle();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != dialog)
            focus = dialog;
        QTest::keyClick(focus, Qt::Key_F1);
        QApplication::processEvents();
        if (ob::help::OpenWindowCount() == 1) {
            ob::help::HelpWindow* w = ob::help::OpenWindow(0);
            const QUrl shown = w->browser()->source();
            seen.page = shown.path() + (shown.hasFragment() ? u'#' + shown.fragment() : QString());
            if (whileOpen)
                whileOpen(dialog, w);
        }
        dialog->close();
    });
    poll.start();
    EXPECT_TRUE(Routines::Call(routine)) << routine.toStdString();
    QApplication::processEvents();
    return seen;
}

// F1 in 使用者情報 opens user.html in front of the dialog; the help takes a
// click while the dialog is open, and another after it has closed.
TEST_F(HelpOverDialogs, F1InTheUserProfileShowsItsPageInFrontOfIt)
{
    QString afterClick;
    bool lentToDialog = false, visible = false;
    const F1_In_Dialog seen =
        Press_F1_In(Routine_Names::User1_ShowModal, [&](QWidget* dialog, ob::help::HelpWindow* w) {
            visible = w->isVisible();
            lentToDialog = w->windowHandle() && w->windowHandle()->transientParent() == dialog->windowHandle();
            ClickContentsEntry(w, 0);
            afterClick = w->browser()->source().path();
        });
    EXPECT_EQ(seen.dialog, QStringLiteral("User1"));
    EXPECT_EQ(seen.page, QStringLiteral("/user.html"));
    EXPECT_TRUE(visible);
    EXPECT_TRUE(lentToDialog) << "the help is not in front of the dialog";
    EXPECT_EQ(afterClick, QStringLiteral("/index.html")) << "the open dialog blocks the help";

    ASSERT_EQ(ob::help::OpenWindowCount(), 1);
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    EXPECT_EQ(w->windowHandle()->transientParent(), main->windowHandle());
    ClickContentsEntry(w, 1);
    EXPECT_EQ(w->browser()->source().path(), QStringLiteral("/start.html"));
}

// F1 in the sort dialogs and the calculator opens their own sections; the
// estimate windows' sort dialog carries its caption as its title (the
// staging sheets' ones have none).
TEST_F(HelpOverDialogs, F1InTheSortDialogsAndTheCalculatorOpensTheirSections)
{
    const struct {
        const QString* routine;
        const char* dialog;
        const char* title;
        const char* page;
    } cases[] = {
        {&Routine_Names::Sort_Key_ShowModal, "Sort_Key", "ソート Key の 選択", "/detail.html#sort"},
        {&Routine_Names::W1_SKey_ShowModal, "W1_SKey", "", "/import.html#sort"},
        {&Routine_Names::W12_SKey_ShowModal, "W12_SKey", "", "/import.html#sort"},
        {&Routine_Names::W13_SKey_ShowModal, "W13_SKey", "", "/import.html#sort"},
        {&Routine_Names::W2_SKey_ShowModal, "W2_SKey", "", "/import.html#sort"},
        {&Routine_Names::W5_SKey_ShowModal, "W5_SKey", "", "/import.html#sort"},
        {&Routine_Names::Dentaku_ShowModal, "Dentaku", "CALCULATOR", "/detail.html#calc"},
    };
    for (const auto& c : cases) {
        const F1_In_Dialog seen = Press_F1_In(*c.routine);
        EXPECT_EQ(seen.dialog, QString::fromUtf8(c.dialog));
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title)) << c.dialog;
        EXPECT_EQ(seen.page, QString::fromUtf8(c.page)) << c.dialog;
        ob::help::CloseAll();
        QApplication::processEvents();
    }
}

// The common dialogs have no window of their own: F1 in the printer dialog
// of プリンターの設定, in the backup, restore and CSV file dialogs opens
// their pages; in the file dialog of a CSV export, left with its own title
// 「名前を付けて保存」 in the program's Japanese, the page's CSV section; in
// an open dialog without a page of its own, that of the window in front of
// the main window.
TEST_F(HelpOverDialogs, TheCommonDialogsOpenTheirPages)
{
    // Qt's dialogs in Japanese, as the program has them.
    QTranslator japanese;
    ASSERT_TRUE(japanese.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&japanese);
    const struct {
        const char* title;
        bool save;
        const char* shown;
        const char* page;
    } files[] = {
        {"バックアップの作成", true, "バックアップの作成", "maintenance.html#backup"},
        {"バックアップよりコピー", false, "バックアップよりコピー", "maintenance.html#restore"},
        {"CSVファイルを開く", false, "CSVファイルを開く", "import.html#csv"},
        {"ORBELホーム 構造ファイルを開く", false, "ORBELホーム 構造ファイルを開く", "import.html#sibling"},
        {"", true, "名前を付けて保存", "tables.html#csv"},
        {"", false, "開く", "worksheet.html"},
    };
    for (const auto& f : files) {
        QFileDialog dialog(main.get());
        ob::forms::ScreenPrompter::prepareFileDialog(dialog, {QString::fromUtf8(f.title), QString(), QString(), QString()},
                                                     f.save);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(f.shown));
        auto* anyChild = dialog.findChild<QWidget*>();
        ASSERT_NE(anyChild, nullptr);
        EXPECT_EQ(Help_Topics::Topic_For(anyChild, QStringLiteral("Main003")), QString::fromUtf8(f.page)) << f.shown;
    }
    QCoreApplication::removeTranslator(&japanese);
    ob::forms::PrinterDialog printers(QStringLiteral("プリンターの設定"), {QStringLiteral("事務所")}, QString(), main.get());
    EXPECT_EQ(Help_Topics::Topic_For(printers.findChild<QWidget*>(), QString()), QStringLiteral("print.html#printer"));
}

} // namespace
