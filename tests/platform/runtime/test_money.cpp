// Money and the exact decimals behind the calculation rules.
#include <gtest/gtest.h>

#include "runtime/decimal.h"
#include "runtime/errors.h"
#include "runtime/money.h"

#include <QVariant>

#include <functional>

using ob::rt::Decimal;
using ob::rt::Money;
using ob::rt::RuntimeError;

// The scaled value is the amount in ten-thousandths, held in a 64-bit integer: 1234.5678 becomes
// 12345678. A row belongs here when the double and its decimal spelling could round differently,
// since the result must follow the double.
TEST(Money, FromDoubleRoundsToNearestTenThousandthTiesToEven)
{
    // The double's exact binary value decides; only exact ties go to even.
    struct Case { double in; std::int64_t scaled; };
    // The last row guards the top of the range. Its scaled value is 922337203685477 times 10000,
    // and doubles of that size lie 1024 apart, so no double holds 9223372036854770000 exactly. A
    // conversion that multiplied in double arithmetic would miss it.
    const Case cases[] = {
        {0, 0},
        {1, 10000},
        {-1, -10000},
        {1234.5678, 12345678},
        {0.1665, 1665},
        {0.5, 5000},
        {0.00005, 1},               // 5.00000000000000024e-05: above the tie
        {-0.00005, -1},
        {0.00015, 1},               // 1.4999999999999999e-04: below the tie
        {1.00005, 10001},           // 1.00005000000000011: above
        {2.00025, 20002},           // 2.00024999999999986: below
        {0.03125, 312},             // exact tie 312.5 -> even 312
        {0.09375, 938},             // exact tie 937.5 -> even 938
        {-0.03125, -312},
        {31.499999999999996, 315000},
        {922337203685477.0, 9223372036854770000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::fromDouble(c.in).scaled(), c.scaled) << c.in;
}

TEST(Money, OverflowAndNonFiniteRaiseError6)
{
    // 1e16 would need 1e20 ten-thousandths, while 64 bits end near 9.22e18. Infinity and NaN have
    // no scaled value at all and must raise the same error number.
    for (double d : {1e16, -1e16, std::numeric_limits<double>::infinity(), std::nan("")}) {
        try {
            Money::fromDouble(d);
            // Reached when the conversion returns normally. Without this line a missing exception
            // would let the test pass unnoticed.
            ADD_FAILURE() << d;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
    // fromScaled takes the raw ten-thousandths, so the sums can start exactly at an end of the
    // range and step over it by one unit.
    const Money big = Money::fromScaled(INT64_MAX);
    EXPECT_THROW(big + Money::fromScaled(1), RuntimeError);
    EXPECT_THROW(Money::fromScaled(INT64_MIN) - Money::fromScaled(1), RuntimeError);
}

TEST(Money, TextAndParse)
{
    struct Case { const char* text; std::int64_t scaled; const char* back; };
    // Text is rounded from its decimal digits, not by way of a double. 1.00005 is exactly 10000.5
    // units here and goes to the even 10000, whereas fromDouble gives 10001 for the same spelling.
    // 1.00015 is 10001.5 units and goes up to 10002. The third column shows the written form,
    // which drops the zero before the point and trailing zeros.
    const Case cases[] = {
        {"0", 0, "0"},
        {"1234.5", 12345000, "1234.5"},
        {"-1234", -12340000, "-1234"},
        {".25", 2500, ".25"},
        {"-0.5", -5000, "-.5"},
        {"1.00005", 10000, "1"},        // tie to even
        {"1.00015", 10002, "1.0002"},
        {" 12 ", 120000, "12"},
    };
    for (const Case& c : cases) {
        Money m;
        // ASSERT rather than EXPECT, because the value and the text checked next mean nothing if
        // the parse was refused.
        ASSERT_TRUE(Money::parse(QString::fromLatin1(c.text), m)) << c.text;
        EXPECT_EQ(m.scaled(), c.scaled) << c.text;
        EXPECT_EQ(m.toString(), QString::fromLatin1(c.back)) << c.text;
    }
    Money m;
    // Refusal is a false return, not an exception. Grouping commas count as bad input, as does a
    // sign without digits.
    for (const char* bad : {"", "abc", "1,000", "1.2.3", "-"})
        EXPECT_FALSE(Money::parse(QString::fromLatin1(bad), m)) << bad;
}

TEST(Decimal, ExactArithmeticAtDecimalBoundaries)
{
    // fromDouble keeps 15 significant digits, which removes the binary noise before any arithmetic
    // starts. The expected texts below rest on that.
    auto d = [](double v) { return Decimal::fromDouble(v); };
    // 45 * 0.7 is 31.499999999999996 in doubles, exactly 31.5 here.
    EXPECT_EQ((d(45) * d(0.7)).toString(), QStringLiteral("31.5"));
    // 80 / 100 is exactly .8 and 1 - .8 exactly .2, so the product is 2. In doubles 1 - 0.8
    // already falls slightly short of 0.2.
    EXPECT_EQ((d(10) * (d(1) - d(80) / d(100))).toString(), QStringLiteral("2"));
    EXPECT_EQ((d(0.1) + d(0.2)).toString(), QStringLiteral(".3"));
    EXPECT_EQ((d(0.29) * d(100)).toString(), QStringLiteral("29"));
    // 1000 / 0.7 is 1428.571428..., cut after four places.
    EXPECT_EQ((d(1000) / d(0.7)).roundTo(4, Decimal::Rounding::Truncate).toString(), QStringLiteral("1428.5714"));
    // The quotient has no finite decimal form, so this text pins how many places a division keeps.
    // Changing that precision changes this line.
    EXPECT_EQ((d(1) / d(3)).toString(), QStringLiteral(".333333333333333333333333"));
    EXPECT_EQ((d(-7) / d(2)).toString(), QStringLiteral("-3.5"));
    EXPECT_EQ(Decimal::fromDouble(28.999999999999996).toString(), QStringLiteral("29"));
    EXPECT_EQ(Decimal::fromDouble(1e-7).toString(), QStringLiteral(".0000001"));
    EXPECT_EQ(Decimal::fromDouble(1.5e15).toString(), QStringLiteral("1500000000000000"));
    // Digits after the fifteenth become zeros: 123456789012345678 rounds to 123456789012346
    // followed by three zeros. The text never switches to an exponent, as the two lines above show
    // as well.
    EXPECT_EQ(Decimal::fromDouble(123456789012345678.0).toString(), QStringLiteral("123456789012346000"));
    EXPECT_DOUBLE_EQ(d(0.7).toDouble(), 0.7);
    EXPECT_DOUBLE_EQ(d(-0.25).toDouble(), -0.25);
    // Division by zero raises an error instead of giving an infinity as doubles would.
    EXPECT_THROW(d(1) / d(0), RuntimeError);
}

TEST(Decimal, RoundingModesAtAPlace)
{
    using R = Decimal::Rounding;
    struct Case { const char* v; int decimals; R mode; const char* want; };
    // A negative place counts to the left of the point, so -2 means whole hundreds. Up moves away
    // from zero whenever something is cut off: -12 becomes -100, while 12.5 at two places has
    // nothing to cut and stays. HalfUp also sends ties away from zero, so -1250 becomes -1300.
    // HalfEven sends 2.5 to 2 but 3.5 to 4.
    const Case cases[] = {
        {"1234.5", -2, R::Truncate, "1200"},
        {"1250", -2, R::HalfUp, "1300"},
        {"-1250", -2, R::HalfUp, "-1300"},
        {"-12", -2, R::Up, "-100"},
        {"12", -2, R::Up, "100"},
        {"12.34", 0, R::Up, "13"},
        {"-12.34", 0, R::Up, "-13"},
        {"12.5", 2, R::Up, "12.5"},
        {"2.5", 0, R::HalfEven, "2"},
        {"3.5", 0, R::HalfEven, "4"},
        {"-2.5", 0, R::HalfEven, "-2"},
        {"999", -3, R::Truncate, "0"},
        {"999", -3, R::HalfUp, "1000"},
    };
    for (const Case& c : cases) {
        Decimal v;
        ASSERT_TRUE(Decimal::parse(QString::fromLatin1(c.v), v));
        EXPECT_EQ(v.roundTo(c.decimals, c.mode).toString(), QString::fromLatin1(c.want))
            << c.v << " at " << c.decimals;
    }
}

TEST(Decimal, LargeProductsKeepTheirLeadingDigits)
{
    // This is the largest amount Money can hold, INT64_MAX ten-thousandths, so the products below
    // start at the edge of the money range.
    Decimal a;
    ASSERT_TRUE(Decimal::parse(u"922337203685477.5807", a));
    const Decimal p = a * Decimal::fromDouble(1.23456789012345);
    // Only the leading digits are compared, so the test does not depend on where the tail of a
    // long product is cut.
    EXPECT_TRUE(p.toString().startsWith(QStringLiteral("1138687895536342.80824207593033")));
    // The cube is near 7.8e44, beyond what the decimal can hold.
    EXPECT_THROW(a * a * a, RuntimeError);
    EXPECT_THROW((a * Decimal::fromInt(100)).toMoney(), RuntimeError);
    Decimal huge;
    // Decimal reads these 33 digits without complaint. The narrower limit belongs to Money and
    // applies at the conversion.
    ASSERT_TRUE(Decimal::parse(u"123456789012345678901234567890123", huge));
    EXPECT_THROW(huge.toMoney(), RuntimeError);
    EXPECT_EQ(a.toMoney(), Money::fromScaled(INT64_MAX));
}

TEST(Money, TravelsInAVariant)
{
    const QVariant v = QVariant::fromValue(Money::fromScaled(123456));
    // Checked first because value() on a variant that cannot convert gives a default Money instead
    // of an error.
    ASSERT_TRUE(v.canConvert<Money>());
    EXPECT_EQ(v.value<Money>(), Money::fromScaled(123456));
}

// The texts of amounts and numbers, and the reading of amount texts, are
// written and read in 64 bits where the value allows it; each must give
// exactly what the exact decimal gives, at the edges of that shortcut too.
TEST(Money, ShortTextsMatchTheExactDecimal)
{
    // The values sit around changes in the written form: whole amounts, trailing zeros, amounts
    // below one, and both ends of the range. INT64_MIN matters most, because its magnitude does
    // not fit a signed 64-bit integer and so it cannot simply be negated.
    const std::int64_t scaled[] = {
        0, 1, -1, 5, -5, 10, 9999, -9999, 10000, -10000, 10001, 12500000, 25000000, 12345678, -12345678,
        5000, 2500, 1250, 100000000, 99999999999999, 100000000000000, 922337203685477580LL,
        INT64_MAX, INT64_MIN, INT64_MIN + 1, INT64_MAX - 1, -922337203685477580LL,
    };
    for (std::int64_t v : scaled) {
        const Money m = Money::fromScaled(v);
        EXPECT_EQ(m.toString(), Decimal::fromMoney(m).toString()) << v;
    }
    // Fixed texts, so that a mistake shared by both writers would still be noticed.
    EXPECT_EQ(Money::fromScaled(-5000).toString(), QStringLiteral("-.5"));
    EXPECT_EQ(Money::fromScaled(INT64_MIN).toString(), QStringLiteral("-922337203685477.5808"));
}

TEST(Money, ShortParseMatchesTheExactDecimal)
{
    // Texts the 64-bit reader takes and texts it leaves to the exact one
    // (more than four decimals, more than fourteen whole digits, not numbers).
    const char* const texts[] = {
        "0", "-0", "+0", "1", "-1", "12", ".5", "-.25", "+.25", "1234.5678", "1234.56785", "1234.56775",
        "0001234", "00.1000", "  42  ", " -7", "99999999999999.9999", "100000000000000", "922337203685477.5807",
        "922337203685477.5808", "-922337203685477.5808", "-922337203685477.5809", "1.", ".", "", " ", "-",
        "1.2.3", "1,000", "1e5", "１２", "12a", "- 1", "0.00005", "0.00015", "123456789012345678901234567890",
    };
    // What a reading gives: the ten-thousandths, "no number" or "overflow".
    const auto outcome = [](const std::function<bool(Money&)>& read) {
        // Turning each outcome into a string lets one comparison tell a refused text from an
        // overflow, and either from a wrong amount.
        try {
            Money m;
            return read(m) ? QString::number(m.scaled()) : QStringLiteral("no number");
        } catch (const RuntimeError&) {
            return QStringLiteral("overflow");
        }
    };
    // The table holds full-width digits, so the texts must be decoded as UTF-8 and not as Latin-1.
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        const QString fast = outcome([&](Money& m) { return Money::parse(text, m); });
        const QString exact = outcome([&](Money& m) {
            Decimal d;
            if (!Decimal::parse(text, d))
                return false;
            // Rounding to four places and the range check happen in this conversion.
            // 922337203685477.5808 parses as a decimal and overflows only here, while the same
            // digits with a minus sign fit as INT64_MIN.
            m = d.toMoney();
            return true;
        });
        EXPECT_EQ(fast, exact) << t;
    }
}
