// Mistakes an estimator makes on the detail-entry screen: letters in number
// cells, a huge quantity, pasted garbage, and the lines that must still be
// there when the estimate is opened again.
#include "../frame/FrameTestSupport.h"

#include "File1.h"
#include "File2.h"
#include "Main001.h"
#include "Main002.h"
#include "Main002Keisan.h"

#include "forms/Controls.h"
#include "forms/Runtime.h"
#include "grid/FlexGrid.h"
#include "grid_typing.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace Declare1;
using ob::rt::Money;
using ob::testsupport::typeInto;

namespace {

class BadUse : public frametest::FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        Main001::Register_Routines();
        Detail_Routines::Register();
        main->show();
        QApplication::processEvents();
        Rieki_Kijun = 0;
        openEstimate(0);
        click(main->Command2(1));   // 内訳
        ASSERT_EQ(Main002_FLG, 1);
    }
    void TearDown() override
    {
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        QApplication::processEvents();
        FrameTest::TearDown();
    }
    ob::grid::FlexGrid& grid() { return *Main002::Instance()->vsFlexGrid1; }
    void click(QPushButton& b)
    {
        QTest::mouseClick(&b, Qt::LeftButton);
        QApplication::processEvents();
    }
    void openEstimate(int no)
    {
        Mitumori_No = no;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
    }
};

// A row copied from elsewhere carries figures for the columns the screen
// computes; they are dropped, the line is calculated from what it was given
// and the running totals stay those of the lines shown.
TEST_F(BadUse, PastedFiguresNeverLandInComputedColumns)
{
    auto& g = grid();
    typeInto(g, 1, 2, "Kiso");
    typeInto(g, 1, 5, "2");
    typeInto(g, 1, 6, "100");
    ASSERT_EQ(g.TextMatrix(1, 7), "200");
    struct Case {
        const char* clip;
        int col;
    };
    const Case cases[] = {
        {"5000000\r\n", 11},                     // onto the amount alone
        {"150\t5000000\t\t\t\t777\r\n", 6},   // cost, then cost amount and amount
        {"3\t150\t9999\t20\n", 5},              // a row ending in a bare LF
    };
    for (const Case& c : cases) {
        ob::forms::Clipboard::SetText(QString::fromUtf8(c.clip));
        g.Select(1, c.col);
        main->Item(QStringLiteral("mnuEPaste"))->trigger();
        QApplication::processEvents();
        const auto cell = [&](int col) { return Main002Keisan::Cell_Money(g.TextMatrix(1, col)); };
        const double qty = Main002Keisan::Cell_Double(g.TextMatrix(1, 5));
        EXPECT_EQ(cell(7), Money::fromDouble(qty * Main002Keisan::Cell_Double(g.TextMatrix(1, 6)))) << c.clip;
        EXPECT_EQ(cell(11), Money::fromDouble(qty * Main002Keisan::Cell_Double(g.TextMatrix(1, 10)))) << c.clip;
        EXPECT_FALSE(g.TextMatrix(1, 5).contains(u'\n')) << c.clip;
        EXPECT_EQ(Goukei_Array[1], cell(7)) << c.clip;    // cost total
        EXPECT_EQ(Goukei_Array[0], cell(11)) << c.clip;   // amount total
        EXPECT_EQ(Goukei_Array[2], cell(12)) << c.clip;   // profit total
    }
    EXPECT_EQ(g.TextMatrix(1, 5), "3");
    EXPECT_EQ(g.TextMatrix(1, 6), "150");
    EXPECT_EQ(g.TextMatrix(1, 7), "450");
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

} // namespace
