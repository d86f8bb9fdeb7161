// Pasting into the detail-entry screen: what was copied from elsewhere lands
// only where a user may type.
#include "DetailScreen.h"

using namespace Declare1;
using ob::rt::Money;
using ob::testsupport::typeInto;

namespace {

using BadUse = detailtest::DetailScreen;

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
