// An estimate typed by hand from start to end in the program's main window:
// the header, three levels of lines, a timber list, the screens closed and
// the estimate opened again. Keys go into the real boxes and grid cells and
// the main window's buttons are clicked; run offscreen and, where an X
// server can be had, on one.
#include "../frame/FrameTestSupport.h"

#include "File1.h"
#include "File2.h"
#include "Main001.h"
#include "Main002.h"
#include "Modu1Tree.h"

#include "forms/Runtime.h"
#include "grid/FlexGrid.h"
#include "grid_typing.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Declare1;

namespace {

using ob::testsupport::typeInto;

// The cells of the used rows of the grid shown, columns 2 to 21.
std::string shown(const ob::grid::FlexGrid& g)
{
    QStringList rows;
    for (int r = 1; r < g.Rows() && !(g.TextMatrix(r, 2).isEmpty() && g.TextMatrix(r, 3).isEmpty()); ++r) {
        QStringList cells;
        for (int c = 2; c <= 21 && c < g.Cols(); ++c) {
            const QString t = g.TextMatrix(r, c);
            cells << (t == QLatin1String("0") ? QString() : t);   // a loaded 0 shows as an empty cell
        }
        rows << cells.join(u'|');
    }
    return rows.join(u'\n').toStdString();
}

class TypedEstimate : public frametest::FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        if (QGuiApplication::platformName() == QLatin1String("xcb") && qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY is not set): run under xvfb-run";
        Start();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        Main001::Register_Routines();
        Detail_Routines::Register();
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        QApplication::processEvents();
        FrameTest::TearDown();
    }
    Main002& detail()
    {
        Main002* w = Main002::Instance();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    void click(QPushButton& b)
    {
        QTest::mouseClick(&b, Qt::LeftButton);
        QApplication::processEvents();
    }
    void down(int row)
    {
        ob::grid::FlexGrid& g = *detail().vsFlexGrid1;
        g.Select(row, 1);
        detail().vsFlexGrid1_DblClick();   // on the row's hidden key cell
        QApplication::processEvents();
    }
    void openEstimate(int no)
    {
        Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
        ASSERT_NE(Main001::Instance(), nullptr);
    }
};

TEST_F(TypedEstimate, StoredLinesAndTotalsComeBackAfterReopening)
{
    Rieki_Kijun = 0;
    openEstimate(0);
    Main001& header = *Main001::Instance();
    header.Text1(11).setFocus();
    QTest::keyClicks(&header.Text1(11), "Shinchiku");
    click(main->Command2(1));   // 内訳
    ASSERT_EQ(Main002_FLG, 1);
    const int no = Mitumori_No;
    ASSERT_GT(no, 0);
    ob::grid::FlexGrid& g = *detail().vsFlexGrid1;

    // Level 1: a plain line and a line to break down.
    typeInto(g, 1, 2, "Kiso");
    typeInto(g, 2, 2, "Yane");
    typeInto(g, 2, 5, "2");
    typeInto(g, 2, 6, "1000");
    typeInto(g, 2, 8, "20");
    ASSERT_EQ(g.TextMatrix(2, 11), "2500");
    // Level 2 under Kiso, with a line broken down once more and a timber line.
    down(1);
    ASSERT_EQ(Kaisou, 2);
    typeInto(g, 1, 2, "Nuno");
    typeInto(g, 2, 2, "Dodai");
    typeInto(g, 3, 2, "Sute");
    typeInto(g, 3, 5, "4");
    typeInto(g, 3, 6, "500");
    typeInto(g, 3, 8, "20");
    ASSERT_EQ(g.TextMatrix(3, 11), "2500");
    down(1);
    ASSERT_EQ(Kaisou, 3);
    typeInto(g, 1, 2, "Tekkin");
    typeInto(g, 1, 5, "10");
    typeInto(g, 1, 6, "80");
    typeInto(g, 1, 8, "20");
    ASSERT_EQ(g.TextMatrix(1, 11), "1000");
    const QString nunoNode = "s" + KaisouPath;
    click(main->Command2(2));   // 上位
    ASSERT_EQ(Kaisou, 2);
    EXPECT_TRUE(Modu1::Tree_Node_Keys.contains(nunoNode));   // the new parent's node
    EXPECT_EQ(g.TextMatrix(1, 3), "****  小計  ****");
    EXPECT_EQ(g.TextMatrix(1, 11), "1000");
    // The timber list under Dodai.
    down(2);
    ASSERT_EQ(Kaisou, 3);
    main->mnuOZaiseki_Click();
    ASSERT_EQ(Sekisan_Mode, "zaiseki");
    typeInto(g, 1, 2, "Sugi");
    typeInto(g, 1, 5, "100");
    typeInto(g, 1, 6, "100");
    typeInto(g, 1, 7, "4");
    typeInto(g, 1, 9, "10");
    typeInto(g, 1, 11, "50000");
    typeInto(g, 1, 13, "20");
    const QString timberAmount = g.TextMatrix(1, 16);
    ASSERT_FALSE(timberAmount.isEmpty());
    const std::string timberRows = shown(g);
    click(main->Command2(2));
    ASSERT_EQ(Sekisan_Mode, "sekisan");
    EXPECT_EQ(g.TextMatrix(2, 11), timberAmount);
    const std::string level2 = shown(g);
    click(main->Command2(2));
    ASSERT_EQ(Kaisou, 1);
    EXPECT_EQ(g.TextMatrix(1, 3), "****  小計  ****");
    const std::string level1 = shown(g);
    const auto totals = Goukei_Array;
    EXPECT_EQ(totals[0], ob::rt::Money::fromInt(1000) + Main002Keisan::Cell_Money(timberAmount)
                             + ob::rt::Money::fromInt(2500 + 2500));

    // Close the detail screen and the estimate.
    click(main->Command2(2));
    ASSERT_EQ(Main002_FLG, 0);
    Main001::Instance()->Unload();
    QApplication::processEvents();
    ASSERT_EQ(Main001_FLG, 0);

    // Open it again: the same header, lines and totals.
    openEstimate(no);
    EXPECT_EQ(Main001::Instance()->Text1(11).text(), "Shinchiku");
    click(main->Command2(1));
    ASSERT_EQ(Main002_FLG, 1);
    ob::grid::FlexGrid& g2 = *detail().vsFlexGrid1;
    EXPECT_EQ(shown(g2), level1);
    EXPECT_EQ(Goukei_Array, totals);
    down(1);
    EXPECT_EQ(shown(g2), level2);
    down(2);
    EXPECT_EQ(Sekisan_Mode, "zaiseki");
    EXPECT_EQ(shown(g2), timberRows);
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();

    // Grouping: refused on level 2, whose lines have lower levels; taken on
    // the level under Nuno.
    click(main->Command2(2));
    ASSERT_EQ(Kaisou, 2);
    QAction* item = main->Item(QStringLiteral("mnuOGroup"));
    main->mnuOGroup_Click();
    EXPECT_EQ(Group_FLG, 0);
    EXPECT_FALSE(item->isChecked());
    down(1);
    main->mnuOGroup_Click();
    EXPECT_EQ(Group_FLG, 1);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(prompter.texts(), (QStringList{"下位の明細を持つ行があるため、この階層はグループ化できません。",
                                             "グループ化しました。"}));
}

} // namespace
