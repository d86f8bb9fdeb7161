// Val, Str, the general number text, Trim, Format and date parts.
#include <gtest/gtest.h>

#include "runtime/decimal.h"
#include "runtime/errors.h"
#include "runtime/text.h"

#include <clocale>
#include <cmath>
#include <limits>

using namespace ob::rt;

TEST(Text, ValReadsTheNumberAtTheStart)
{
    struct Case { const char16_t* in; double want; };
    // Reading stops at the first character that cannot continue the number and keeps what came
    // before, so 1,500 gives 1 and 1e gives 1. Blanks are skipped even between digits, which makes
    // " 1 2 3" 123. D works as an exponent letter like e. &H1F is 16 + 15, and &o17 is 8 + 7. Text
    // without a number gives 0, not an error.
    const Case cases[] = {
        {u"1,500", 1},
        {u"  12  ", 12},
        {u" 1 2 3", 123},
        {u"12abc", 12},
        {u"abc", 0},
        {u"", 0},
        {u"-3.25", -3.25},
        {u"+7", 7},
        {u".5", 0.5},
        {u"-.25", -0.25},
        {u"1.2.3", 1.2},
        {u"1e3", 1000},
        {u"2.5D2", 250},
        {u"1e", 1},
        {u"&H1F", 31},
        {u"&o17", 15},
        {u"１２", 0},              // full-width digits are not a number here
        {u"\t8\n", 8},
        {u"\\1000", 0},
        {u" 10 ", 10},
        {u"　5", 0},               // U+3000 is not skipped
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf16(c.in)), c.want) << QString::fromUtf16(c.in).toStdString();
    // A number too large for a double raises an error instead of returning infinity.
    EXPECT_THROW(Val(QStringLiteral("1e999")), RuntimeError);
}

TEST(Text, GeneralNumberTextAndStr)
{
    struct Case { double v; const char* num; const char* str; };
    // Both functions write 15 significant digits, so 0.1 + 0.2 reads .3, and neither uses an
    // exponent, however small or large the value. Str differs only in the blank it puts where a
    // minus sign would stand, zero included.
    const Case cases[] = {
        {1024, "1024", " 1024"},
        {0, "0", " 0"},
        {0.5, ".5", " .5"},
        {-0.25, "-.25", "-.25"},
        {-3, "-3", "-3"},
        {1234.5678, "1234.5678", " 1234.5678"},
        {0.1 + 0.2, ".3", " .3"},
        {1.0 / 3, ".333333333333333", " .333333333333333"},
        {1e15, "1000000000000000", " 1000000000000000"},
        {1.5e-7, ".00000015", " .00000015"},
        {28.999999999999996, "29", " 29"},
        {123456789012345678.0, "123456789012346000", " 123456789012346000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumText(c.v), QString::fromLatin1(c.num)) << c.v;
        EXPECT_EQ(Str(c.v), QString::fromLatin1(c.str)) << c.v;
    }
    // The Money overloads follow the same rules: -5000 ten-thousandths is -.5, and a positive
    // amount gets the leading blank.
    EXPECT_EQ(Str(Money::fromScaled(-5000)), QStringLiteral("-.5"));
    EXPECT_EQ(Str(Money::fromInt(10)), QStringLiteral(" 10"));
}

TEST(Text, GeneralTextIgnoresTheUsersLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the string returned by setlocale may be overwritten by a later call.
    const std::string saved = old ? old : "C";
    // Either locale writes a decimal comma, which would show up in the text or stop Val at the
    // point. With neither installed, the checks run under the current locale.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(NumText(1234.5), QStringLiteral("1234.5"));
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("1234.5")), 1234.5);
    // The locale belongs to the whole process, so leaving it changed would affect later tests. A
    // failed EXPECT does not leave the test, so this line is still reached.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Text, TrimOnlyBlanks)
{
    struct Case { const char16_t* in; const char16_t* trim; const char16_t* l; const char16_t* r; };
    // Only the ordinary space is trimmed. Tabs and the full-width space stay, and they also shield
    // what lies behind them: in the third row the outer spaces go and the U+3000 next to the x
    // remains.
    const Case cases[] = {
        {u"  a b  ", u"a b", u"a b  ", u"  a b"},
        {u"　全角　", u"　全角　", u"　全角　", u"　全角　"},
        {u" 　x　 ", u"　x　", u"　x　 ", u" 　x　"},
        {u"\tx\t", u"\tx\t", u"\tx\t", u"\tx\t"},
        {u"   ", u"", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        EXPECT_EQ(Trim(in), QString::fromUtf16(c.trim));
        EXPECT_EQ(LTrim(in), QString::fromUtf16(c.l));
        EXPECT_EQ(RTrim(in), QString::fromUtf16(c.r));
    }
}

TEST(Text, FormatNumberPatterns)
{
    struct Case { double v; const char* pattern; const char* want; };
    // # writes nothing for a missing digit while 0 writes a zero, so zero is empty under #,### but
    // 0 under #0. The sign is decided after rounding, so -0.4 leaves no lone minus. The point is
    // kept even without decimals, giving 1,234. with its point. 2.675 is slightly below the tie as
    // a double yet gives 2.68, so rounding follows the decimal digits.
    const Case cases[] = {
        {1234567, "#,###", "1,234,567"},
        {0, "#,###", ""},
        {-1234, "#,###", "-1,234"},
        {999.5, "#,###", "1,000"},
        {12.4, "#,###", "12"},
        {-0.4, "#,###", ""},
        {3, "#0", "3"},
        {0, "#0", "0"},
        {12, "#0", "12"},
        {7, "00", "07"},
        {70, "00", "70"},
        {123, "00", "123"},
        {0.0441, "#,###.####", ".0441"},
        {1234.5, "#,###.####", "1,234.5"},
        {1234, "#,###.####", "1,234."},
        {0.23465, "#,###.####", ".2347"},
        {1.5, "0.00", "1.50"},
        {2.675, "0.00", "2.68"},
        {1234.5, "", "1234.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.v, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.want))
            << c.v << " " << c.pattern;
    // 12345.6789 rounds to 12,346. In the next line an exact half goes away from zero, so -.5
    // becomes -1.
    EXPECT_EQ(Format(Money::fromScaled(123456789), QStringLiteral("#,###")), QStringLiteral("12,346"));
    EXPECT_EQ(Format(Money::fromScaled(-5000), QStringLiteral("#,###")), QStringLiteral("-1"));
}

TEST(Text, FormatDatesAndDateParts)
{
    const QDate d(2026, 5, 7);
    EXPECT_EQ(Format(d, QStringLiteral("yyyy,mm,dd")), QStringLiteral("2026,05,07"));
    // A doubled letter pads with a zero and a single one does not: 05 against 5.
    EXPECT_EQ(Format(d, QStringLiteral("yy/m/d")), QStringLiteral("26/5/7"));
    EXPECT_EQ(Year(d), 2026);
    EXPECT_EQ(Month(d), 5);
    EXPECT_EQ(Day(d), 7);
    setTodayForTesting(QDate(2026, 12, 15));
    EXPECT_EQ(Today(), QDate(2026, 12, 15));
    // A null date removes the fixed day, so Today() follows the system clock again and later tests
    // are not affected.
    setTodayForTesting(QDate());
    EXPECT_EQ(Today(), QDate::currentDate());
}

// The number text is written in 64 bits where the digits allow it; it must
// be exactly the exact decimal's text, on both sides of that shortcut.
TEST(Text, NumTextMatchesTheExactDecimal)
{
    // The values crowd around changes in digit count and exponent: 999999999999999 is the last
    // whole number of 15 digits and 1e15 the first of 16. Negative zero and the smallest positive
    // double are included because their sign or size could slip past a shortcut.
    const double values[] = {
        0.0, -0.0, 1, -1, 0.5, -0.25, 2, 20, 1e14, 1e15, 99999999999999.9, 999999999999999, 1e16, 123456789012345678.0,
        1e35, 9.99999999999999e35, 0.1, 0.7, 1.0 / 3, -2.0 / 3, 1e-10, 1e-15, 1e-16, 1.5e-16, 1e-17,
        1.23456789012345e-16, 9.99999999999999e-17, 4.9e-324, std::numeric_limits<double>::min(),
        std::numeric_limits<double>::epsilon(), 45 * 0.7, 12500000, 0.0001, 1234.5678, 3.14159265358979,
        -1e-5, 100, 1e3, 0.30000000000000004, 1 - 1e-15, 123456.789e3, -999999999999999, -1e14, -42,
        987654321012345, 999999999999999.9, 1125899906842624.0,
    };
    for (double v : values)
        EXPECT_EQ(NumText(v), Decimal::fromDouble(v).toString()) << v;
    // Beyond what the decimal can hold both raise the overflow.
    for (double v : {1e36, -1e300, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_THROW(NumText(v), RuntimeError) << v;
}
