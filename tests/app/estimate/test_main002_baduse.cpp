// Pasting into the detail-entry screen: what was copied from elsewhere lands
// only where a user may type.
#include "DetailScreen.h"

#include "Main002Columns.h"

using namespace Declare1;
using ob::rt::Money;
using ob::testsupport::typeInto;

namespace {

using BadUse = detailtest::DetailScreen;
namespace S = Main002Columns::Sekisan;

// A row copied from elsewhere carries figures for the columns the screen
// computes; they are dropped, the line is calculated from what it was given
// and the running totals stay those of the lines shown.
TEST_F(BadUse, PastedFiguresNeverLandInComputedColumns)
{
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Kiso");
    typeInto(g, 1, S::Col_Suuryou, "2");
    typeInto(g, 1, S::Col_Genka, "100");
    ASSERT_EQ(g.TextMatrix(1, S::Col_Genka_Kingaku), "200");
    struct Case {
        const char* clip;
        int col;
    };
    const Case cases[] = {
        {"5000000\r\n", S::Col_Kingaku},                    // onto the amount alone
        {"150\t5000000\t\t\t\t777\r\n", S::Col_Genka},    // cost, then cost amount and amount
        {"3\t150\t9999\t20\n", S::Col_Suuryou},             // a row ending in a bare LF
    };
    for (const Case& c : cases) {
        ob::forms::Clipboard::SetText(QString::fromUtf8(c.clip));
        g.Select(1, c.col);
        main->Item(QStringLiteral("mnuEPaste"))->trigger();
        QApplication::processEvents();
        const auto cell = [&](int col) { return Main002Keisan::Cell_Money(g.TextMatrix(1, col)); };
        const double qty = Main002Keisan::Cell_Double(g.TextMatrix(1, S::Col_Suuryou));
        EXPECT_EQ(cell(S::Col_Genka_Kingaku),
                  Money::fromDouble(qty * Main002Keisan::Cell_Double(g.TextMatrix(1, S::Col_Genka))))
            << c.clip;
        EXPECT_EQ(cell(S::Col_Kingaku), Money::fromDouble(qty * Main002Keisan::Cell_Double(g.TextMatrix(1, S::Col_Uri_Tanka))))
            << c.clip;
        EXPECT_FALSE(g.TextMatrix(1, S::Col_Suuryou).contains(u'\n')) << c.clip;
        EXPECT_EQ(Goukei_Array[1], cell(S::Col_Genka_Kingaku)) << c.clip;   // cost total
        EXPECT_EQ(Goukei_Array[0], cell(S::Col_Kingaku)) << c.clip;         // amount total
        EXPECT_EQ(Goukei_Array[2], cell(S::Col_Rieki)) << c.clip;           // profit total
    }
    EXPECT_EQ(g.TextMatrix(1, S::Col_Suuryou), "3");
    EXPECT_EQ(g.TextMatrix(1, S::Col_Genka), "150");
    EXPECT_EQ(g.TextMatrix(1, S::Col_Genka_Kingaku), "450");
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

} // namespace
