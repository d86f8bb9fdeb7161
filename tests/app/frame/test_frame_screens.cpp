// The screen buttons and the estimate list among the program's windows, on
// an offscreen main window with every routine of the program: the detail
// screen coming back as it was when the worksheet or the budget table
// closes, the budget table that stays while the print selection needs it,
// and copying an estimate chosen by its row number.
#include "FrameTestSupport.h"

#include "ProgramRoutines.h"
#include "ReportModule.h"

#include "Jikkou1.h"
#include "Main001.h"
#include "Main002.h"
#include "Main003.h"
#include "MyMSG1.h"
#include "PFont1.h"
#include "RoutineNames.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "PrintDialogs.h"
#include "Windows.h"

#include "grid/FlexGrid.h"
#include "help/HelpWindow.h"
#include "help/HtmlHelp.h"
#include "grid_typing.h"

#include "../../support/no_spooler.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace frametest;
using namespace Declare1;
using ob::testsupport::typeInto;

namespace {

class Screens : public FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Program_Routines::Register_All();
        Reports::Register_Modules();
        Start();
        main->showNormal();
        main->setGeometry(0, 0, 1400, 1000);
        main->show();
        QApplication::processEvents();
        Rieki_Kijun = 0;
    }
    void TearDown() override
    {
        for (const char* w : {"PFont1", "Main003", "Main002", "Jikkou1"})
            Windows::Unload_If_Shown(QString::fromLatin1(w));
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        ob::help::CloseAll();
        QApplication::processEvents();
        FrameTest::TearDown();
    }
    void click(QPushButton& b)
    {
        QTest::mouseClick(&b, Qt::LeftButton);
        QApplication::processEvents();
    }
    // A new estimate's header screen with an estimate amount.
    void New_Estimate()
    {
        Mitumori_No = 0;
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
        main->Text1(0).setText(QStringLiteral("1,000,000"));
        main->Command1_Click();
    }
    QMdiSubWindow* Sub(const char* name)
    {
        for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
            if (s->widget() && s->widget()->objectName() == QLatin1String(name))
                return s;
        return nullptr;
    }
};

// The worksheet opened over the detail screen and closed by 内訳: the
// detail screen comes back in front, in the state and place it had, with
// its grid focused, so that the next paste goes into the grid and not into
// the header's 名称.
TEST_F(Screens, TheWorksheetClosedByAScreenButtonGivesTheDetailScreenBackAsItWas)
{
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximised" : "in the upper part");
        New_Estimate();
        click(main->Command2(1));   // 内訳
        ASSERT_EQ(Main002_FLG, 1);
        QMdiSubWindow* detail = Sub("Main002");
        ASSERT_NE(detail, nullptr);
        if (!maximized) {
            detail->showNormal();
            detail->setGeometry(0, 0, 900, 400);
            QApplication::processEvents();
        }
        const QRect place = detail->geometry();
        auto& g = *Main002::Instance()->vsFlexGrid1;
        typeInto(g, 1, 2, "Kiso");
        main->Settle_Option_Menu();
        main->Item(QStringLiteral("mnuOWork_All"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Main003_FLG, 1);

        prompter.asked.clear();
        prompter.answers = {ob::forms::Answer::OK};
        click(main->Command2(1));
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("ワークシートを閉じます。")});
        EXPECT_EQ(Main003_FLG, 0);
        ASSERT_EQ(Main002_FLG, 1);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), detail);
        EXPECT_FALSE(detail->isMinimized());
        EXPECT_EQ(detail->isMaximized(), maximized);
        if (!maximized)
            EXPECT_EQ(detail->geometry(), place);
        EXPECT_EQ(QApplication::focusWidget(), &g);

        click(main->Command2(0));   // 表紙 closes the detail screen for the next case
        Main001::Instance()->Unload();
        QApplication::processEvents();
    }
}

// 内訳 while the budget table is open closes the table after the question
// and brings the detail screen forward; while the print selection is open
// the table refuses to go (the print reads it), and then it stays in front
// with the selection and no detail screen opens over it.
TEST_F(Screens, TheScreenButtonClosesTheBudgetTableUnlessThePrintSelectionNeedsIt)
{
    for (const bool printing : {false, true}) {
        SCOPED_TRACE(printing ? "print selection open" : "budget table alone");
        New_Estimate();
        prompter.answers = {ob::forms::Answer::OK};
        if (printing)
            main->mnuFPrint_Click();
        else
            main->mnuOJikkou1_Click();
        QApplication::processEvents();
        ASSERT_EQ(Jikkou1_FLG, 1);
        ASSERT_EQ(PFont1_Open_flg, printing ? 1 : 0);

        prompter.asked.clear();
        prompter.answers = {ob::forms::Answer::OK};
        click(main->Command2(1));   // 内訳
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("実行予算画面を終了します")});
        EXPECT_EQ(Jikkou1_FLG, printing ? 1 : 0);
        EXPECT_EQ(PFont1_Open_flg, printing ? 1 : 0);
        EXPECT_EQ(Main002_FLG, printing ? 0 : 1);
        if (printing) {
            ASSERT_NE(Sub("Jikkou1"), nullptr);
            EXPECT_TRUE(Sub("Jikkou1")->isVisible());
        } else {
            ASSERT_NE(Sub("Main002"), nullptr);
            EXPECT_EQ(main->mdiArea()->activeSubWindow(), Sub("Main002"));
            EXPECT_EQ(QApplication::focusWidget(), Main002::Instance()->vsFlexGrid1);
        }
        for (const char* w : {"PFont1", "Main002", "Jikkou1"})
            Windows::Unload_If_Shown(QString::fromLatin1(w));
        Main001::Instance()->Unload();
        QApplication::processEvents();
    }
}

// F1 opens the help at the page of the window the key goes to: the
// estimate list at the list's section, the detail screen at the detail
// page, the print selection and the estimate print dialog at their
// sections, and a window the help has no page for at the contents.
TEST_F(Screens, F1OpensTheHelpAtThePageOfTheWindowInFront)
{
    const auto helpAfterF1 = [&](QWidget* target) -> QString {
        QTest::keyClick(target, Qt::Key_F1);
        QApplication::processEvents();
        if (ob::help::OpenWindowCount() != 1)
            return QStringLiteral("%1 help windows").arg(ob::help::OpenWindowCount());
        const QUrl shown = ob::help::OpenWindow(0)->browser()->source();
        return shown.path() + (shown.hasFragment() ? u'#' + shown.fragment() : QString());
    };
    SeleM1::Open_List_RTN();
    QApplication::processEvents();
    ASSERT_NE(SeleM1::Instance(), nullptr);
    EXPECT_EQ(helpAfterF1(SeleM1::Instance()->vsFlexGrid1), QStringLiteral("/estimate.html#list"));
    SeleM1::Instance()->Unload();

    New_Estimate();
    EXPECT_EQ(helpAfterF1(Main001::Instance()), QStringLiteral("/estimate.html#header"));
    click(main->Command2(1));   // 内訳
    ASSERT_EQ(Main002_FLG, 1);
    EXPECT_EQ(helpAfterF1(Main002::Instance()->vsFlexGrid1), QStringLiteral("/detail.html"));
    // In the main window outside its child windows: the page of the active one.
    EXPECT_EQ(helpAfterF1(main->TreeView1), QStringLiteral("/detail.html"));

    prompter.answers = {ob::forms::Answer::OK};
    main->mnuFPrint_Click();
    QApplication::processEvents();
    ASSERT_EQ(PFont1_Open_flg, 1);
    EXPECT_EQ(helpAfterF1(&PFont1::Instance()->Command1(1)), QStringLiteral("/print.html#start"));
    PFont1::Instance()->Command1(1).click();   // 見積書
    QApplication::processEvents();
    ob::forms::Form* estimateDialog = Print_Dialogs::Find(QStringLiteral("Print02"));
    ASSERT_NE(estimateDialog, nullptr);
    EXPECT_EQ(helpAfterF1(estimateDialog), QStringLiteral("/print.html#estimate"));
    estimateDialog->Unload();

    QWidget elsewhere;
    EXPECT_EQ(helpAfterF1(&elsewhere), QStringLiteral("/index.html"));
    EXPECT_EQ(prompter.unexpected, 0);
}

// 選択 and コピー新規 need a row under the cursor: with none they say so;
// a click on a row's number then chooses that row's estimate.
TEST_F(Screens, TheListAsksForAnEstimateUntilARowIsChosen)
{
    std::vector<int> keys;
    for (const char* name : {"一件目", "二件目"}) {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("積算1"));
        rs.addNew();
        keys.push_back(rs[QStringLiteral("見積NO")].toLong());
        rs[QStringLiteral("工事名称")].setValue(QString::fromUtf8(name));
        rs.update();
        rs.close();
    }
    SeleM1::Instance()->Unload();
    SeleM1::Open_List_RTN();
    QApplication::processEvents();
    SeleM1& list = *SeleM1::Instance();
    auto& g = *list.vsFlexGrid1;
    ASSERT_EQ(g.Rows(), 3);
    ASSERT_EQ(g.Row(), 0) << "a freshly shown list has no row under the cursor";

    // The modal window a button opens, closed again at once.
    QString shown;
    const auto press = [&](int button) {
        shown.clear();
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                shown = m->objectName();
                m->close();
            }
        });
        click(list.Command1(button));
    };
    for (int button : {SeleM1::Copy, SeleM1::Select}) {
        prompter.asked.clear();
        press(button);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("見積を選択して下さい。")}) << button;
        EXPECT_TRUE(shown.isEmpty()) << button;
        EXPECT_EQ(SeleM1_FLG, 1) << "the list stays";
    }

    QHeaderView* numbers = g.verticalHeader();
    QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {},
                      QPoint(numbers->width() / 2, numbers->sectionViewportPosition(1) + numbers->sectionSize(1) / 2));
    QApplication::processEvents();
    ASSERT_EQ(g.Row(), 2);
    prompter.asked.clear();
    press(SeleM1::Copy);
    EXPECT_EQ(shown, QStringLiteral("MyMSG1"));
    EXPECT_EQ(Mitumori_No, keys[1]);
}

} // namespace
