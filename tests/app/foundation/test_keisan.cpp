// The calculation rules: the rounding table, the worked examples and the
// cases where doubles go wrong at an exact decimal boundary.
#include <gtest/gtest.h>

#include "Declare1.h"
#include "Keisan.h"
#include "runtime/errors.h"

using namespace Keisan;
using ob::rt::Money;

namespace {

Money yen(double v) { return Money::fromDouble(v); }

// Settings as the loader leaves them with the shipped files.
class KeisanTest : public ::testing::Test {
protected:
    // The Declare1 settings are globals shared by the whole program, and the tests below overwrite
    // them. Setting them again before each test keeps a basis, rate or rounding mode left by one
    // test out of the next.
    void SetUp() override
    {
        for (size_t i = 0; i < Declare1::MOption_Data.size(); ++i)
            Declare1::MOption_Data[i] = Declare1::Default_MOption_Data()[int(i)];
        // Basis 0 takes the rate as a share of the selling price: cost 1000 at 20% gives 1000 /
        // 0.8 = 1250. As a mark-up it would give 1200.
        Declare1::Rieki_Kijun = 0;
        Declare1::Tax_Rate = 0.1;
        // Digit code -1 rounds the tax to a whole number; the mode set next cuts off the fraction,
        // so 1234.5 becomes 1234.
        Declare1::Tax_Keta = -1;
        Declare1::Tax_Marume = QStringLiteral("kirisute");
    }
    // Option 3 holds the unit price rounding as text: "0" rounds half up, "1" cuts off, "2" rounds
    // up. A price of 1428.57 becomes 1429, 1428 and 1429; -833.33 tells "0" from "2" with -833 and
    // -834.
    static void unitRounding(const char* mode) { Declare1::MOption_Data[3] = QString::fromLatin1(mode); }
};

} // namespace

TEST_F(KeisanTest, RoundingTable)
{
    // A positive code n rounds to a multiple of 10 to the power n, so code 2 turns 1234.5 into
    // 1200. A negative code -n keeps n - 1 decimals: -1 gives a whole number and -3 two decimals,
    // as in 2.675 to 2.68. Code 0 has its own test.
    struct Row { double value; int keta; double trunc, half, up; };
    const Row rows[] = {
        // The rounding table of the calculation rules.
        {1234.5, 2, 1200, 1200, 1300},
        {1250, 2, 1200, 1300, 1300},
        {999, 3, 0, 1000, 1000},
        {4.9, 1, 0, 0, 10},
        {12.34, -1, 12, 12, 13},
        {12.5, -1, 12, 13, 13},
        {1.005, -3, 1, 1.01, 1.01},
        {2.675, -3, 2.67, 2.68, 2.68},
        {12.96, -2, 12.9, 13, 13},
        {1.23456, -5, 1.2345, 1.2346, 1.2346},
        // Negative values by their magnitude; up goes away from zero.
        {-12.5, -1, -12, -13, -13},
        {-1234.5, 2, -1200, -1200, -1300},
        {-12, 2, 0, 0, -100},
        {-12.34, -1, -12, -12, -13},
        {-0.5, 1, 0, 0, -10},
        // Edge cases.
        {499, 3, 0, 0, 1000},
        {500, 3, 0, 1000, 1000},
        {12, 2, 0, 0, 100},
        {0.5, 1, 0, 0, 10},
        {12.5, -3, 12.5, 12.5, 12.5},
        {0.29 * 100, -1, 29, 29, 29},
        {45 * 0.7, -1, 31, 32, 32},          // 31.499999999999996 as a double
        {10 * (1 - 0.8), -1, 2, 2, 2},       // 1.9999999999999996 as a double
        {1200, 2, 1200, 1200, 1200},
        {0.00005, -5, 0, 0.0001, 0.0001},    // below what a 15-digit text holds without exponent
        {1234567890123.45, 3, 1234567890000, 1234567890000, 1234567891000},
    };
    for (const Row& r : rows) {
        // No row expects -1, so a routine that leaves its result unset fails the comparison.
        double t = -1, h = -1, u = -1;
        Kirisute_RTN(r.value, r.keta, t);
        Shishagonyu_RTN(r.value, r.keta, h);
        Kiriage_RTN(r.value, r.keta, u);
        EXPECT_DOUBLE_EQ(t, r.trunc) << r.value << " code " << r.keta;
        EXPECT_DOUBLE_EQ(h, r.half) << r.value << " code " << r.keta;
        EXPECT_DOUBLE_EQ(u, r.up) << r.value << " code " << r.keta;
    }
}

TEST_F(KeisanTest, CodeZeroAndValueZero)
{
    // Code 0 means no rounding at all: 1.23456789 must come back with all its digits, hence the
    // exact comparison instead of the tolerant one used for the table.
    for (double v : {0.0, 1.23456789, -7.5}) {
        double t = -1, h = -1, u = -1;
        Kirisute_RTN(v, 0, t);
        Shishagonyu_RTN(v, 0, h);
        Kiriage_RTN(v, 0, u);
        EXPECT_EQ(t, v);
        EXPECT_EQ(h, v);
        EXPECT_EQ(u, v);
    }
    // Zero has no magnitude to raise, so even rounding up must leave it at 0 and not step to the
    // next unit, such as 10000 for code 4.
    for (int keta : {-5, -1, 1, 4}) {
        double t = -1, h = -1, u = -1;
        Kirisute_RTN(0, keta, t);
        Shishagonyu_RTN(0, keta, h);
        Kiriage_RTN(0, keta, u);
        EXPECT_EQ(t, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(u, 0);
    }
}

TEST_F(KeisanTest, UnitPriceFromCostAndRate)
{
    // The sign of cost and rate picks the formula. For a positive cost, basis 0 divides by 1 -
    // rate and the mark-up multiplies by 1 + rate; a negative rate multiplies on both, so -10%
    // gives 900. A negative cost turns the rate round: -1000 at 20% is -1000 / 1.2 = -833.33 on
    // basis 0 and -1000 x 0.8 = -800 as a mark-up.
    struct Case { double cost, rate; int basis; const char* mode; double want; };
    const Case cases[] = {
        {1000, 20, 0, "0", 1250},
        {1000, 20, 1, "0", 1200},
        {1000, 30, 0, "0", 1429},
        {1000, 30, 0, "1", 1428},
        {1000, 30, 0, "2", 1429},
        {1000, 30, 1, "0", 1300},
        {1000, -10, 0, "0", 900},
        {1000, -10, 1, "0", 900},
        {-1000, 20, 0, "0", -833},
        {-1000, 20, 1, "0", -800},
        {-1000, 20, 0, "2", -834},
        {-1000, -10, 0, "0", -1100},
        {1000, -100, 0, "0", 0},
        {0, 50, 0, "0", 0},
        {0, -100, 1, "0", 0},
        {0, 100, 0, "0", 0},
        {1234.56, 0, 0, "0", 1235},
        {1234.56, 0, 0, "1", 1234},
        {700, 30, 0, "1", 1000},             // 700 / 0.7 is 999.9999999999999 in doubles
        // An unknown rounding option (hand-edited settings) rounds nothing.
        {1000, 30, 0, "9", 1428.5714},
        {1000, 30, 0, "3", 1428.5714},
        {1000, 30, 0, "", 1428.5714},
        {1000, 20, 1, "", 1200},
        // Any basis other than 0 is the mark-up, as the profile window shows.
        {1000, 20, 2, "0", 1200},
        {1000, 20, -1, "0", 1200},
        {-1000, 20, 7, "0", -800},
    };
    for (const Case& c : cases) {
        Declare1::Rieki_Kijun = c.basis;
        unitRounding(c.mode);
        Money p = yen(-1);
        Tanka_Keisan(yen(c.cost), c.rate, p);
        EXPECT_EQ(p, yen(c.want)) << c.cost << " at " << c.rate << "% basis " << c.basis << " mode " << c.mode;
    }
    // The loop leaves the basis at 7, a mark-up, which divides by nothing. Basis 0 is needed to
    // reach the divisor 1 - 100% = 0, which must raise error 11. A cost of 0 at the same rate is
    // in the table and gives 0 without an error.
    Declare1::Rieki_Kijun = 0;
    Money p;
    try {
        Tanka_Keisan(yen(1000), 100, p);
        ADD_FAILURE();
    } catch (const ob::rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), 11);
    }
}

TEST_F(KeisanTest, PriceAfterDiscount)
{
    // The price is multiplied by 1 - rate and then rounded by the unit price option: 999 x 0.67 =
    // 669.33 gives 669 or, rounded up, 670. The product must be decimal, because 10 x (1 - 0.8) in
    // doubles is just under 2 and would be cut to 1.
    struct Case { double price, rate; const char* mode; double want; };
    const Case cases[] = {
        {10000, 15, "0", 8500},
        {999, 33, "0", 669},
        {999, 33, "1", 669},
        {999, 33, "2", 670},
        {45, 30, "0", 32},                   // 45 x 0.7 = 31.5 exactly
        {10, 80, "1", 2},                    // 10 x 0.2 = 2 exactly
        {10, 80, "2", 2},
        {100, 0, "0", 100},
        {100, 100, "0", 0},
        {-999, 33, "2", -670},
        {999, 33, "3", 669.33},              // unknown option: no rounding
        {999, 33, "", 669.33},
    };
    for (const Case& c : cases) {
        unitRounding(c.mode);
        Money p = yen(-1);
        Nebiki_Keisan(yen(c.price), c.rate, p);
        EXPECT_EQ(p, yen(c.want)) << c.price << " less " << c.rate << "% mode " << c.mode;
    }
}

TEST_F(KeisanTest, AmountsAndProfits)
{
    // Price times quantity is kept to four decimals, with an exact half going to the even digit:
    // 0.00015 becomes 0.0002, while 0.00005 becomes 0. No rounding option applies here.
    struct Case { double price, qty, want; };
    const Case cases[] = {
        {0.5, 0.333, 0.1665},
        {45, 0.7, 31.5},
        {1200, 3, 3600},
        {1000, -2, -2000},
        {0.0001, 0.5, 0},                    // 0.00005 to even
        {0.0003, 0.5, 0.0002},               // 0.00015 to even
        {123.4567, 1.1, 135.8024},           // 135.80237
    };
    for (const Case& c : cases) {
        Money a, b, s;
        Genka_Kingaku_Keisan(yen(c.price), c.qty, a);
        Kingaku_Keisan(yen(c.price), c.qty, b);
        Shiire_Kingaku_Keisan(yen(c.price), c.qty, s);
        EXPECT_EQ(a, yen(c.want)) << c.price << " x " << c.qty;
        // The three amount routines must agree, so one wanted value serves them all.
        EXPECT_EQ(b, a);
        EXPECT_EQ(s, a);
    }
    // The caller rounds the amount: 45 x 0.7 half up gives 32.
    Money amount;
    Kingaku_Keisan(yen(45), 0.7, amount);
    double rounded = 0;
    Shishagonyu_RTN(amount.toDouble(), -1, rounded);
    EXPECT_EQ(rounded, 32);

    Money profit;
    // fromScaled takes ten-thousandths, so this is 1234.5678 - 234.5679 = 999.9999, worked out
    // without a double in between.
    Rieki_Keisan(Money::fromScaled(12345678), Money::fromScaled(2345679), profit);
    EXPECT_EQ(profit, Money::fromScaled(9999999));
    // The first amount is the sale and the second the cost; a loss stays negative.
    Saishuu_Rieki_Keisan(yen(1000), yen(1250.5), profit);
    EXPECT_EQ(profit, yen(-250.5));
    // The price itself fits, but 900000000000000 x 100 passes the money limit of
    // 922337203685477.5807, and the product must raise an error instead of wrapping round.
    EXPECT_THROW(Kingaku_Keisan(yen(900000000000000), 100, amount), ob::rt::RuntimeError);
}

TEST_F(KeisanTest, ProfitRate)
{
    // The difference s - c is divided by whichever of the two has the larger magnitude: 250 / 1250
    // is 20%, and -100 / 1000 is -10%. The result is rounded half up and held within -99 to 99.
    // Only a zero on one side or opposite signs give 100 or -100, signed like the profit, and two
    // zeros give 0.
    struct Case { double s, c, want; };
    const Case cases[] = {
        {1250, 1000, 20},
        {1200, 1000, 17},
        {900, 1000, -10},
        {1000, 995, 1},
        {1005, 1000, 0},
        {100000, 1, 99},
        {1, 1000, -99},
        {-1200, -1000, -17},
        {-1000, -1200, 17},
        {1000, -500, 100},
        {1000, 0, 100},
        {0, 1000, -100},
        {-5, 1000, -100},
        {0, -1000, 100},
        {-1000, 0, -100},
        {0, 0, 0},
        {1000, 1000, 0},
        {100000, 600, 99},                   // 99.4
        {200, 1, 99},                        // 99.5 before the clamp
        {1, 333, -99},                       // -99.7
    };
    for (const Case& c : cases) {
        // The start value lies outside the range of -100 to 100, so a rate that was never set
        // cannot pass for a result.
        double r1 = -12345, r2 = -12345;
        Riekiritu_Keisan1(yen(c.s), yen(c.c), r1);
        Riekiritu_Keisan2(yen(c.s), yen(c.c), r2);
        EXPECT_EQ(r1, c.want) << c.s << " / " << c.c;
        EXPECT_EQ(r2, r1);
    }
}

TEST_F(KeisanTest, ConsumptionTax)
{
    // Only the tax is rounded, by its magnitude; the total is the unrounded amount plus that tax.
    // So 12345.6789 has a tax of 1234 and a total of 13579.6789.
    struct Case { double amount, rate, tax, total; };
    const Case cases[] = {
        {12345, 0.1, 1234, 13579},
        {-12345, 0.1, -1234, -13579},
        {9, 0.1, 0, 9},
        {0, 0.1, 0, 0},
        {1000, 0.08, 80, 1080},
        {12345.6789, 0.1, 1234, 13579.6789},
        {110, 0.1, 11, 121},                 // 110 x 0.1 is 11.000000000000002 in doubles
        {3, 0.1, 0, 3},                      // 0.30000000000000004
        {1000, 0.085, 85, 1085},
    };
    for (const Case& c : cases) {
        Declare1::Tax_Rate = c.rate;
        double tax = -1;
        Money total;
        Zei_Keisan(yen(c.amount), tax, total);
        EXPECT_EQ(tax, c.tax) << c.amount;
        EXPECT_EQ(total, yen(c.total)) << c.amount;
    }
    // The loop ends with a rate of 0.085, so 10% is set again for the modes below: 15 gives 1.5,
    // rounded half up to 2, and 11 gives 1.1, rounded up to 2.
    Declare1::Tax_Rate = 0.1;
    Declare1::Tax_Marume = QStringLiteral("shishagonyu");
    double tax = 0;
    Money total;
    Zei_Keisan(yen(15), tax, total);
    EXPECT_EQ(tax, 2);
    Declare1::Tax_Marume = QStringLiteral("kiriage");
    Zei_Keisan(yen(11), tax, total);
    EXPECT_EQ(tax, 2);
    Declare1::Tax_Marume = QStringLiteral("unknown");
    Zei_Keisan(yen(1000), tax, total);
    // The variable still held 2 from the call before, so this shows that an unknown mode writes a
    // tax of 0 and does not just skip the result.
    EXPECT_EQ(tax, 0);
    EXPECT_EQ(total, yen(1000));
}

TEST_F(KeisanTest, TimberVolume)
{
    // Length is in metres, thickness and width in millimetres, and the volume is rounded to four
    // decimals: 4 x 0.105 x 0.105 = 0.0441. A log squares its thickness and ignores the width.
    // From 6 m on, the thickness first grows by half a centimetre for each whole metre above 4:
    // 7.3 m at 30 cm counts as 31.5 cm, so 7.3 x 0.315 x 0.315 = 0.7243.
    struct Case { double l, t, w; int log; double want; };
    const Case cases[] = {
        {4, 105, 105, 0, 0.0441},
        {3, 120, 240, 0, 0.0864},
        {4, 200, 0, 1, 0.16},
        {5.9, 140, 0, 1, 0.1156},
        {6, 140, 0, 1, 0.135},
        {7.3, 300, 0, 1, 0.7243},
        {6.5, 180, 0, 1, 0.2347},            // 0.23465 rounds up exactly
        {4, 0, 105, 0, 0},
        {4, 105, 105, 2, 0.0441},            // any flag but 1 is sawn timber
        {3.65, 105, 105, 0, 0.0402},         // 0.04024125
        {4, -105, 105, 0, -0.0441},          // a negative size is converted to cm as well
        {4, 105, -105, 0, -0.0441},
        {4, -200, 0, 1, 0.16},               // a log: the thickness squared
    };
    for (const Case& c : cases) {
        double v = -1;
        Get_Zaiseki(c.l, c.t, c.w, v, c.log);
        EXPECT_DOUBLE_EQ(v, c.want) << c.l << " " << c.t << " " << c.w << " log " << c.log;
    }
}
// Sizes whose volume lies beyond the exact arithmetic raise the overflow
// error for the caller to tell; they never give a volume of 0.
TEST_F(KeisanTest, TimberVolumeTooLargeIsAnOverflow)
{
    double v = -1;
    try {
        // Even after the conversion to metres the product is about 1.9 x 10 to the power 33.
        Get_Zaiseki(12345678901234, 12345678901234, 12345678901234, v, 0);
        FAIL() << "volume " << v;
    } catch (const ob::rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ob::rt::ErrOverflow);
    }
}
