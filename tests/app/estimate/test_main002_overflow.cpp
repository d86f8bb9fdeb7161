// Figures too large for an amount typed into the detail-entry screen.
#include "DetailScreen.h"

#include "Main002Columns.h"

#include "forms/Runtime.h"
#include "runtime/text.h"

using namespace Declare1;
using ob::rt::Money;
using ob::testsupport::typeInto;

namespace {

using BadUse = detailtest::DetailScreen;
namespace S = Main002Columns::Sekisan;

// A quantity or price whose amount no longer fits is refused by its column:
// the cell gets back what it held and the line keeps every figure; the line
// shows, stores and counts what it held before.
TEST_F(BadUse, AnOverflowingEntryLeavesTheCellAndTheLineAsTheyWere)
{
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Kiso");
    typeInto(g, 1, S::Col_Suuryou, "3");
    typeInto(g, 1, S::Col_Genka, "100");
    typeInto(g, 1, S::Col_Rieki_Ritu, "20");
    ASSERT_EQ(g.TextMatrix(1, S::Col_Kingaku), "375");
    struct Case {
        int col;
        const char* text;
    };
    // From 数量 2 and 原価 1,000: prices the money range holds whose amount
    // it does not, and a quantity of 20 digits.
    const Case cases[] = {
        {S::Col_Genka, "900000000000000"},      {S::Col_Genka, "922337203685477.5807"},
        {S::Col_Genka, "461168601842738.8"},    {S::Col_Tanka, "900000000000000"},
        {S::Col_Tanka, "922337203685477.5807"}, {S::Col_Tanka, "461168601842738.8"},
        {S::Col_Suuryou, "12345678901234567890"}, {S::Col_Suuryou, "99999999999999999"},
    };
    int row = 2;
    const auto rowTexts = [&](int r) {
        QStringList out;
        for (int c = 1; c < g.Cols(); ++c)
            out << g.TextMatrix(r, c);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " into column " + std::to_string(c.col));
        typeInto(g, row, S::Col_Meishou, "Big");
        typeInto(g, row, S::Col_Suuryou, "2");
        typeInto(g, row, S::Col_Genka, "1000");
        ASSERT_EQ(Main002Keisan::Cell_Money(g.TextMatrix(row, S::Col_Genka_Kingaku)), Money::fromInt(2000));
        const QStringList before = rowTexts(row);
        prompter.asked.clear();
        typeInto(g, row, c.col, QString::fromLatin1(c.text));
        EXPECT_EQ(rowTexts(row), before);
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("「%1」の値が大きすぎます。").arg(ob::rt::Trim(g.TextMatrix(0, c.col)))});
        ++row;
    }
    const auto kept = [&] {
        EXPECT_EQ(Goukei_Array[1], Money::fromInt(300 + 2000 * int(std::size(cases))));
    };
    kept();
    const int no = Mitumori_No;
    click(main->Command2(2));
    ASSERT_EQ(Main002_FLG, 0);
    Main001::Instance()->Unload();
    QApplication::processEvents();
    openEstimate(no);
    click(main->Command2(1));
    ASSERT_EQ(Main002_FLG, 1);
    kept();
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Kingaku), "375");
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Genka), "1000");
}

// The same figures pasted into a column: every line keeps what it held and
// the paste's one message names each cell it left, with its row and column.
TEST_F(BadUse, AnOverflowingPasteLeavesItsCellsAndNamesThem)
{
    auto& g = grid();
    for (int r = 1; r <= 4; ++r) {
        typeInto(g, r, S::Col_Meishou, "Line");
        typeInto(g, r, S::Col_Suuryou, "2");
        typeInto(g, r, S::Col_Genka, "1000");
    }
    QStringList before;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c < g.Cols(); ++c)
            before << g.TextMatrix(r, c);
    prompter.asked.clear();
    ob::forms::Clipboard::SetText(
        QStringLiteral("900000000000000\r\n922337203685477.5807\r\n461168601842738.8\r\n1500\r\n"));
    g.Select(1, S::Col_Genka);
    Main002::Instance()->Main002_Get_Clipboard();
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    const QString caption = ob::rt::Trim(g.TextMatrix(0, S::Col_Genka));
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("次の欄は貼り付けませんでした。\n"
                                                     "1 行目の「%1」の値が大きすぎます。\n"
                                                     "2 行目の「%1」の値が大きすぎます。\n"
                                                     "3 行目の「%1」の値が大きすぎます。")
                                          .arg(caption));
    QStringList after;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c < g.Cols(); ++c)
            after << g.TextMatrix(r, c);
    EXPECT_EQ(after.mid(0, 3 * (g.Cols() - 1)), before.mid(0, 3 * (g.Cols() - 1)));
    EXPECT_EQ(g.TextMatrix(4, S::Col_Genka), "1500");
    EXPECT_EQ(Main002Keisan::Cell_Money(g.TextMatrix(4, S::Col_Genka_Kingaku)), Money::fromInt(3000));
}

// A price typed, pasted or read with five decimals shows what the line
// stores, to the ten-thousandth.
TEST_F(BadUse, APriceShowsWhatTheLineStores)
{
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Kugi");
    typeInto(g, 1, S::Col_Suuryou, "1");
    typeInto(g, 1, S::Col_Genka, "1.23456");
    EXPECT_EQ(g.TextMatrix(1, S::Col_Genka), "1.2346");
    typeInto(g, 2, S::Col_Meishou, "Byou");
    ob::forms::Clipboard::SetText(QStringLiteral("2.00004\r\n"));
    g.Select(2, S::Col_Genka);
    Main002::Instance()->Main002_Get_Clipboard();
    EXPECT_EQ(g.TextMatrix(2, S::Col_Genka), "2");
}

} // namespace
